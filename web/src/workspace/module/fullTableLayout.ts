import { estChampMontant, estChampTelephone, type FieldDef, type Valeurs } from '../../core/catalogue';
import { contentWidths, widest, type MeasureText, type WidthRules } from './columnWidths';
import { valueText } from './listRules';

// The full table is laid out at its frame's width. Amounts, dates, statuses and
// the reference keep their whole text on one line; every header holds on at
// most two lines; the free texts (names, kinds, places) share what is left, up
// to the width of their longest text. When even that does not fit, statuses
// wrap between words, then the example badge goes above its reference, then the
// free texts narrow down to their headers, then an overlong reference is cut,
// and only then does the frame scroll
// sideways (the actions pinned).

const FULL_RULES: WidthRules = { padding: 26, exampleBadge: 84, statusBadge: 18, statusWraps: false, badgeScale: 12.5 / 14 };
// The check-box and action columns (CSS).
export const FIXED_COLUMNS = 44 + 124;
/** Cell padding, left and right together, with two pixels to spare. */
const PADDING = 26;
/** The least a free text column is given, and the most it asks for. */
const MIN_TEXT = 96;
const MAX_TEXT = 360;
const MAX_WHOLE = 200;
/** The example badge's own width (its text and margin), when it sits above the reference. */
const BADGE_ALONE = 66;

export interface FullTableLayout {
  /** Width in pixels of each data column, or undefined for a share of the rest (frame not measured yet). */
  widths: Array<number | undefined>;
  /** Below this the frame scrolls sideways. */
  minWidth: number;
  /** Statuses wrap between words. */
  statusWraps: boolean;
  /** The example badge sits above its reference rather than before it. */
  badgeAbove: boolean;
}

/** The least width that holds `text` on at most two lines, broken between words. */
export function twoLineWidth(text: string, width: (t: string) => number): number {
  const words = text.split(/\s+/).filter(Boolean);
  if (words.length <= 1) return width(text);
  let best = Infinity;
  for (let k = 1; k < words.length; k++) {
    best = Math.min(best, Math.max(width(words.slice(0, k).join(' ')), width(words.slice(k).join(' '))));
  }
  return best;
}

const sum = (xs: readonly number[]) => xs.reduce((t, x) => t + x, 0);

/**
 * Widths of the full table's data columns for a frame `frame` pixels wide
 * (null before it is measured). `headers` are the texts the header cells show.
 */
export function fullTableLayout(
  columns: readonly FieldDef[],
  headers: readonly string[],
  rows: readonly Valeurs[],
  devise: string,
  measure: MeasureText,
  frame: number | null,
): FullTableLayout {
  const width = (t: string, bold = false) => measure(t, bold) ?? t.length * (bold ? 9 : 8.3);
  const cols = columns.map((field) => ({ field, money: estChampMontant(field.cle, field.type) }));
  const oneLine = contentWidths(cols, rows, devise, measure, FULL_RULES);
  const wrapped = contentWidths(cols, rows, devise, measure, { ...FULL_RULES, statusWraps: true });
  const head = headers.map((h) => Math.ceil(twoLineWidth(h, (t) => width(t, true))) + PADDING);
  const isText = oneLine.map((w) => w === undefined);
  const natural = columns.map((c, i) => {
    if (!isText[i]) return 0;
    const texts = rows.map((r) => valueText(r[c.cle]));
    return Math.min(MAX_TEXT, Math.ceil(widest(texts, (t) => width(t))) + PADDING);
  });
  // Numbers typed as text (phones, counts) are read whole, like amounts.
  const whole = columns.map((c) => estChampTelephone(c.cle) || c.type === 'entier');
  const least = columns.map((_, i) => (isText[i] ? Math.max(head[i], MIN_TEXT, whole[i] ? Math.min(natural[i], MAX_WHOLE) : 0) : 0));
  const hasExample = rows.some((r) => r.est_exemple === true);
  const statusIndex = columns.findIndex((c) => c.type === 'statut');

  const fixedWidths = (statusWraps: boolean, badgeAbove: boolean) =>
    columns.map((_, i) => {
      if (isText[i]) return 0;
      let w = (statusWraps ? wrapped[i] : oneLine[i]) ?? 0;
      if (i === 0 && badgeAbove) w = Math.max(w - FULL_RULES.exampleBadge, BADGE_ALONE + PADDING);
      return Math.max(w, head[i]);
    });

  if (frame === null) {
    const fixed = fixedWidths(false, false);
    const widths = fixed.map((w, i) => (isText[i] ? undefined : w));
    return { widths, minWidth: FIXED_COLUMNS + sum(fixed) + sum(least), statusWraps: false, badgeAbove: false };
  }

  const room = frame - FIXED_COLUMNS;
  const textLeast = sum(least);
  const textWanted = sum(columns.map((_, i) => (isText[i] ? Math.max(least[i], natural[i]) : 0)));
  // The cheapest way out first: wrap statuses only when the table would not fit,
  // lift the badge when it fits but the free texts would be cut.
  let statusWraps = false;
  let badgeAbove = false;
  let fixed = fixedWidths(statusWraps, badgeAbove);
  if (statusIndex >= 0 && sum(fixed) + textLeast > room) {
    statusWraps = true;
    fixed = fixedWidths(statusWraps, badgeAbove);
  }
  if (hasExample && (sum(fixed) + textLeast > room || sum(fixed) + textWanted > room)) {
    badgeAbove = true;
    fixed = fixedWidths(statusWraps, badgeAbove);
  }

  // Still short: free texts give up their comfort down to what their header needs.
  // Numbers stay whole.
  const given = [...least];
  const floor = columns.map((_, i) => (whole[i] ? least[i] : head[i]));
  const deficit = sum(fixed) + textLeast - room;
  const spare = sum(columns.map((_, i) => (isText[i] ? least[i] - floor[i] : 0)));
  if (deficit > 0 && spare > 0) {
    const share = Math.min(1, deficit / spare);
    for (let i = 0; i < given.length; i++) if (isText[i]) given[i] -= Math.ceil((least[i] - floor[i]) * share);
  }
  // Then an overlong reference is cut (its whole text on hover) rather than the frame scrolling.
  const still = sum(fixed) + sum(given) - room;
  if (still > 0 && !isText[0] && columns[0]?.type !== 'date' && !cols[0]?.money) {
    fixed[0] -= Math.max(0, Math.min(still, fixed[0] - Math.max(head[0], BADGE_ALONE + PADDING)));
  }
  const used = sum(fixed) + sum(given);
  const widths: number[] = fixed.map((w, i) => (isText[i] ? given[i] : w));
  let extra = Math.max(0, room - used);
  // Bring each free text towards its longest, in proportion to what it lacks.
  const lacks = columns.map((_, i) => (isText[i] ? Math.max(0, natural[i] - given[i]) : 0));
  const lacking = sum(lacks);
  if (lacking > 0) {
    const share = Math.min(1, extra / lacking);
    for (let i = 0; i < widths.length; i++) widths[i] += Math.floor(lacks[i] * share);
    extra = Math.max(0, room - sum(widths));
  }
  // What is still free goes to the free texts, or to every column when there is none.
  const takers = widths.map((_, i) => i).filter((i) => isText[i]);
  const receivers = takers.length > 0 ? takers : widths.map((_, i) => i);
  if (receivers.length > 0) {
    const each = Math.floor(extra / receivers.length);
    for (const i of receivers) widths[i] += each;
  }
  return { widths, minWidth: FIXED_COLUMNS + used, statusWraps, badgeAbove };
}
