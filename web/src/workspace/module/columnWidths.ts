import { estChampMontant, type FieldDef, type Valeurs } from '../../core/catalogue';
import { formatMontant } from '../../documents/money';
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
}

const MAX_REFERENCE = 16;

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
      let w = totals ? width(formatMontant(totals.get(c.field.cle) ?? 0, devise), true) : 0;
      for (const r of rows) w = Math.max(w, width(formatMontant(r[c.field.cle], devise)));
      return fit(w);
    }
    if (c.field.type === 'date') return fit(width('00/00/0000'));
    if (c.field.type === 'statut') {
      let w = 0;
      for (const r of rows) {
        const text = valueText(r[c.field.cle]);
        for (const part of rules.statusWraps ? text.split(/\s+/) : [text]) w = Math.max(w, width(part, true));
      }
      return w > 0 ? fit(w) + rules.statusBadge : undefined;
    }
    if (i === 0) {
      let w = 0;
      let example = false;
      for (const r of rows) {
        w = Math.max(w, width(valueText(r[c.field.cle]).slice(0, MAX_REFERENCE)));
        example ||= r.est_exemple === true;
      }
      return fit(w) + (example ? rules.exampleBadge : 0);
    }
    return undefined;
  });
}

const FULL_RULES: WidthRules = { padding: 26, exampleBadge: 84, statusBadge: 18, statusWraps: false };
// The check-box and action columns (CSS), and the least a free text column is given.
const FIXED = 44 + 124;
const MIN_TEXT = 120;

/**
 * The full table's data column widths, and its least width: below it the
 * frame scrolls sideways, the actions pinned.
 */
export function fullTableWidths(
  columns: readonly FieldDef[],
  rows: readonly Valeurs[],
  devise: string,
  measure: MeasureText,
): { widths: Array<number | undefined>; minWidth: number } {
  const widths = contentWidths(
    columns.map((field) => ({ field, money: estChampMontant(field.cle, field.type) })),
    rows,
    devise,
    measure,
    FULL_RULES,
  );
  return { widths, minWidth: widths.reduce<number>((t, w) => t + (w ?? MIN_TEXT), FIXED) };
}
