// The twelve-month window of the charts and where a register's JJ/MM/AAAA
// date falls in it. Dates are read by the same strict check as the forms.
import { strictCheck } from '../core/dates';

/** Year and month (1 to 12) of a window slot. */
export interface Month {
  /** "AAAA-MM": sorts as text. */
  cle: string;
  annee: number;
  mois: number;
}

type Day = { jour: number; mois: number; annee: number } | null;

// A register holds a few hundred distinct dates for thousands of records: each is checked once.
const checked = new Map<string, Day>();

/** Day, month and year of a stored date, or null when the value is not a valid JJ/MM/AAAA date. */
export function readDate(v: unknown): Day {
  if (typeof v !== 'string') return null;
  let d = checked.get(v);
  if (d === undefined) {
    const r = strictCheck(v);
    if (r.ok && r.iso) {
      const [annee, mois, jour] = r.iso.split('-').map(Number);
      d = { jour, mois, annee };
    } else d = null;
    if (checked.size > 20_000) checked.clear();
    checked.set(v, d);
  }
  return d;
}

const monthKey = (annee: number, mois: number) => `${String(annee).padStart(4, '0')}-${String(mois).padStart(2, '0')}`;

/** The `count` months that end with the month of `today`, oldest first. */
export function lastMonths(today: Date, count = 12): Month[] {
  const out: Month[] = [];
  for (let i = count - 1; i >= 0; i--) {
    // day 1 keeps setMonth from spilling into the next month (31 March − 1 month)
    const d = new Date(today.getFullYear(), today.getMonth() - i, 1);
    out.push({ cle: monthKey(d.getFullYear(), d.getMonth() + 1), annee: d.getFullYear(), mois: d.getMonth() + 1 });
  }
  return out;
}

const SHORT_NAMES = ['janv.', 'févr.', 'mars', 'avr.', 'mai', 'juin', 'juil.', 'août', 'sept.', 'oct.', 'nov.', 'déc.'];
const LONG_NAMES = ['janvier', 'février', 'mars', 'avril', 'mai', 'juin', 'juillet', 'août', 'septembre', 'octobre', 'novembre', 'décembre'];

/** "nov. 2026" (axes and tables). */
export const shortMonthLabel = (m: Pick<Month, 'annee' | 'mois'>) => `${SHORT_NAMES[m.mois - 1]} ${m.annee}`;
/** "novembre 2026" (sentences). */
export const longMonthLabel = (m: Pick<Month, 'annee' | 'mois'>) => `${LONG_NAMES[m.mois - 1]} ${m.annee}`;

/** Where records fall in the window; records outside it are counted, never lost. */
export interface Bucketed<T> {
  /** One list per month of the window, in window order. */
  parMois: T[][];
  /** Records before the window. */
  avant: T[];
  /** Records dated after the window's last month. */
  apres: number;
  /** Records whose date cannot be read. */
  sansDate: number;
}

export function bucketByMonth<T extends Record<string, unknown>>(records: readonly T[], cleDate: string, months: readonly Month[]): Bucketed<T> {
  const index = new Map(months.map((m, i) => [m.cle, i]));
  const first = months[0]?.cle ?? '';
  const last = months[months.length - 1]?.cle ?? '';
  const out: Bucketed<T> = { parMois: months.map(() => []), avant: [], apres: 0, sansDate: 0 };
  for (const r of records) {
    const d = readDate(r[cleDate]);
    if (!d) {
      out.sansDate++;
      continue;
    }
    const cle = monthKey(d.annee, d.mois);
    const i = index.get(cle);
    if (i !== undefined) out.parMois[i].push(r);
    else if (cle < first) out.avant.push(r);
    else if (cle > last) out.apres++;
  }
  return out;
}
