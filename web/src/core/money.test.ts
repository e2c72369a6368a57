import { formatMontant } from './money';

describe('formatMontant', () => {
  test.each<[unknown, string | undefined, string]>([
    [0, undefined, '0 FCFA'],
    [999, undefined, '999 FCFA'],
    [1000, undefined, '1 000 FCFA'],
    [1234567.5, 'FCFA', '1 234 568 FCFA'],
    [-0.4, undefined, '0 FCFA'],
    [-2.5, undefined, '-2 FCFA'],
    [2.5, undefined, '3 FCFA'],
    [-1500, 'CDF', '-1 500 CDF'],
    [25000, 'CDF', '25 000 CDF'],
    [1e9, undefined, '1 000 000 000 FCFA'],
    [1e21, undefined, '1 000 000 000 000 000 000 000 FCFA'],
    ['-2e21', 'CDF', '-2 000 000 000 000 000 000 000 CDF'],
    ['abc', undefined, '0 FCFA'],
    ['', undefined, '0 FCFA'],
    ['  ', undefined, '0 FCFA'],
    ['4500.6', undefined, '4 501 FCFA'],
    [null, undefined, '0 FCFA'],
    [undefined, undefined, '0 FCFA'],
    [Infinity, undefined, '0 FCFA'],
    [NaN, undefined, '0 FCFA'],
    [true, undefined, '0 FCFA'],
  ])('%j with %j gives %j', (value, devise, expected) => {
    const out = formatMontant(value, devise);
    expect(out).toBe(expected);
    // ordinary spaces only
    expect(out).not.toMatch(/[\u00a0\u202f]/);
  });
});
