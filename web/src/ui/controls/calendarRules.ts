// Calendar pop-up arithmetic and segment overwrite of the date box.
import { joursDansMois, strictCheck } from '../../core/dates';

export const MONTHS = ['Janvier', 'Février', 'Mars', 'Avril', 'Mai', 'Juin', 'Juillet', 'Août', 'Septembre', 'Octobre', 'Novembre', 'Décembre'];
export const WEEKDAYS = ['Lu', 'Ma', 'Me', 'Je', 'Ve', 'Sa', 'Di'];
// The pop-up's year list, narrower than the years a typed date may hold (core/dates YEAR_MIN..YEAR_MAX):
// a list that short stays usable on a phone, and a farm's dates fall inside it; older ones are typed.
export const PICKER_YEAR_MIN = 1920;
export const PICKER_YEAR_MAX = 2050;

export interface YMD {
  y: number;
  m: number;
  d: number;
}

const two = (n: number) => String(n).padStart(2, '0');

/** The date a valid display-form value names, or null. */
export function parseValid(value: unknown): YMD | null {
  if (typeof value !== 'string') return null;
  const r = strictCheck(value);
  if (!r.ok || !r.iso) return null;
  const [y, m, d] = r.iso.split('-').map(Number);
  return { y, m, d };
}

export function toDisplay({ y, m, d }: YMD): string {
  return `${two(d)}/${two(m)}/${String(y).padStart(4, '0')}`;
}

export function toIso({ y, m, d }: YMD): string {
  return `${String(y).padStart(4, '0')}-${two(m)}-${two(d)}`;
}

/** Empty cells before the 1st: its weekday counted from Monday (0) to Sunday (6). */
export function leadingBlanks(y: number, m: number): number {
  const d = new Date(2000, 0, 1);
  d.setFullYear(y, m - 1, 1);
  return (d.getDay() + 6) % 7;
}

export function daysInMonth(y: number, m: number): number {
  return joursDansMois(y, m);
}

/** Moves the shown year, never outside the year list. */
export function shiftYear(y: number, delta: number): number {
  return Math.min(PICKER_YEAR_MAX, Math.max(PICKER_YEAR_MIN, y + delta));
}

/** Year shown when the pop-up opens on a value outside the list. */
export function clampYear(y: number): number {
  return shiftYear(y, 0);
}

/**
 * Overwrites a selected segment with the digits typed so far, keeping the old
 * digits after them: "28/11/2026", month, "0" → "28/01/2026".
 */
export function overwriteSegment(text: string, seg: { debut: number; fin: number }, typed: string): string {
  const old = text.slice(seg.debut, seg.fin);
  const width = seg.fin - seg.debut;
  const replaced = (typed + old.slice(typed.length)).slice(0, width);
  return text.slice(0, seg.debut) + replaced + text.slice(seg.fin);
}
