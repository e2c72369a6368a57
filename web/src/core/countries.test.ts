import { libellePays, mentionsPays, PAYS, paysParCode } from './countries';
import { champsPays } from './identity';

describe('country table', () => {
  test('13 rows in list order, unique codes', () => {
    expect(PAYS.map((p) => p.code)).toEqual(['CM', 'CF', 'CG', 'GA', 'TD', 'BJ', 'BF', 'CI', 'ML', 'NE', 'SN', 'TG', 'CD']);
  });

  test.each([
    ['GA', 'Gabon', 'Gabon (+241 — FCFA)'],
    ['SN', 'Sénégal', 'Sénégal (+221 — FCFA)'],
    ['CD', 'République démocratique du Congo', 'République démocratique du Congo (+243 — CDF)'],
    ['XX', 'République du Congo', 'République du Congo (+242 — FCFA)'],
    ['', 'République du Congo', 'République du Congo (+242 — FCFA)'],
    [undefined, 'République du Congo', 'République du Congo (+242 — FCFA)'],
  ])('lookup %j gives %s, listed as %s', (code, nom, libelle) => {
    const p = paysParCode(code);
    expect(p.nom).toBe(nom);
    expect(libellePays(p)).toBe(libelle);
  });

  test.each([
    ['CD', { paysCode: 'CD', devise: 'CDF', mentionsDroite: 'République démocratique du Congo\nDevise : CDF (CDF)' }],
    ['BJ', { paysCode: 'BJ', devise: 'FCFA', mentionsDroite: 'Bénin\nDevise : FCFA (XOF)' }],
    ['CG', { paysCode: 'CG', devise: 'FCFA', mentionsDroite: 'République du Congo\nDevise : FCFA (XAF)' }],
  ])('choosing %s sets the currency and the header lines', (code, expected) => {
    expect(champsPays(code)).toEqual(expected);
    expect(mentionsPays(paysParCode(code))).toBe(expected.mentionsDroite);
  });
});
