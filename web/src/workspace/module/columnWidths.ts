import { estChampMontant, type FieldDef, type Valeurs } from '../../core/catalogue';
import { formatMontant, montantArrondi } from '../../core/money';
import { valueText } from './listRules';

// Lists are laid out at their frame's width. Columns whose content has a known
// size (amounts, dates, statuses, the reference with its example badge) are
// given the width of their widest text in the list, so they are never cut; the
// free texts share what is left and are cut with their whole text on hover.

/** Width in pixels of a text as drawn (`bold` for totals and badges), or null where it cannot be measured. */
export type MeasureText = (text: string, bold: boolean) => number | null;

export interface WidthColumn {
  field: FieldDef;
  money: boolean;
}

export interface WidthRules {
  /** Cell padding, left and right together, with a pixel to spare. */
  padding: number;
  exampleBadge: number;
  statusBadge: number;
  /** A status badge wraps between words (phones) or keeps one line. */
  statusWraps: boolean;
  /** Badge text size over the measured size (badges are set smaller than cells). */
  badgeScale?: number;
}

const MAX_REFERENCE = 16;
// Letters differ in width: texts this much shorter than the longest may still be wider.
const LENGTH_SLACK = 3;

/**
 * The widest of `texts` as drawn. Lists redraw on every search keystroke, so
 * only distinct texts close to the longest length are measured.
 */
export function widest(texts: Iterable<string>, width: (t: string) => number): number {
  const distinct = new Set(texts);
  let longest = 0;
  for (const t of distinct) longest = Math.max(longest, t.length);
  let w = 0;
  for (const t of distinct) if (t.length >= longest - LENGTH_SLACK) w = Math.max(w, width(t));
  return w;
}

/** The amounts of a column drawn widest: its largest and its most negative (more digits, or a sign). */
function extremeAmounts(rows: readonly Valeurs[], cle: string): number[] {
  let max = 0;
  let min = 0;
  for (const r of rows) {
    const n = montantArrondi(r[cle]);
    if (n > max) max = n;
    if (n < min) min = n;
  }
  return [max, min];
}

/** Each column's width in pixels, or undefined for a share of the rest. Without a measure, a digit-wide estimate stands in. */
export function contentWidths(
  columns: readonly WidthColumn[],
  rows: readonly Valeurs[],
  devise: string,
  measure: MeasureText,
  rules: WidthRules,
  totals?: ReadonlyMap<string, number>,
): Array<number | undefined> {
  const width = (text: string, bold = false) => measure(text, bold) ?? text.length * (bold ? 9 : 8.3);
  const fit = (w: number) => Math.ceil(w) + rules.padding;
  return columns.map((c, i) => {
    if (c.money) {
      const amounts = extremeAmounts(rows, c.field.cle);
      const w = widest(amounts.map((n) => formatMontant(n, devise)), (t) => width(t));
      return fit(totals ? Math.max(w, width(formatMontant(totals.get(c.field.cle) ?? 0, devise), true)) : w);
    }
    if (c.field.type === 'date') return fit(width('00/00/0000'));
    if (c.field.type === 'statut') {
      const parts = rows.flatMap((r) => {
        const text = valueText(r[c.field.cle]);
        return rules.statusWraps ? text.split(/\s+/) : [text];
      });
      const w = widest(parts, (t) => width(t, true) * (rules.badgeScale ?? 1));
      return w > 0 ? fit(w) + rules.statusBadge : undefined;
    }
    if (i === 0) {
      const w = widest(
        rows.map((r) => valueText(r[c.field.cle]).slice(0, MAX_REFERENCE)),
        (t) => width(t),
      );
      return fit(w) + (rows.some((r) => r.est_exemple === true) ? rules.exampleBadge : 0);
    }
    return undefined;
  });
}
