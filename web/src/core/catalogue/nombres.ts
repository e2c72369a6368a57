import type { Valeurs } from './types';

/**
 * Numeric value of a field: 0 when empty, missing or not a number.
 * Numeric texts count (values coming back from CSV files or packages may be text).
 */
export function n(valeurs: Valeurs, cle: string): number {
  return nombreOuNull(valeurs[cle]) ?? 0;
}

/** The value as a finite number, or null when it is blank or not a number. */
export function nombreOuNull(v: unknown): number | null {
  if (typeof v === 'number') return Number.isFinite(v) ? v : null;
  if (typeof v === 'string') {
    const t = v.trim();
    if (t === '') return null;
    const x = Number(t);
    return Number.isFinite(x) ? x : null;
  }
  return null;
}

/** Sum over records; starts at 0. */
export function somme<T>(liste: readonly T[], f: (e: T) => number): number {
  let total = 0;
  for (const e of liste) total += f(e);
  return total;
}

export function count<T>(liste: readonly T[], p: (e: T) => boolean): number {
  let c = 0;
  for (const e of liste) if (p(e)) c++;
  return c;
}

/** Status value that the money indicators leave out. */
export const STATUT_ANNULE = 'Annulée';

export function nonAnnule(e: Valeurs): boolean {
  return e.statut !== STATUT_ANNULE;
}
