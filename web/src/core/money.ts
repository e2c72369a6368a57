// The money format: whole amounts, digits grouped by three with spaces, then
// the currency. No decimals are ever shown.

/** Formats a value as money, e.g. 1234567.5 → "1 234 568 FCFA". Non-numbers count as 0. */
/** The whole amount a value is shown as: numbers and numeric texts rounded, anything else 0. */
export function montantArrondi(value: unknown): number {
  let n: number;
  if (typeof value === 'number') n = value;
  else if (typeof value === 'string' && value.trim() !== '') n = Number(value);
  else n = NaN;
  if (!Number.isFinite(n)) n = 0;
  // Math.round rounds halves towards +infinity: 2.5 → 3, -2.5 → -2.
  return Math.round(n);
}

export function formatMontant(value: unknown, devise: string = 'FCFA'): string {
  const r = montantArrondi(value);
  // BigInt spells out every digit: String() turns 1e21 and above into exponent form.
  const digits = BigInt(Math.abs(r)).toString().replace(/\B(?=(\d{3})+(?!\d))/g, ' ');
  return `${r < 0 ? '-' : ''}${digits} ${devise}`;
}
