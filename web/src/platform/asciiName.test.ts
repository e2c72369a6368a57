import { reduireNomAscii } from './asciiName';

describe('reduireNomAscii', () => {
  it.each([
    ['VELDRA Ondivo', 'VELDRA Ondivo'],
    ['Étangs & Bassins', 'Etangs  Bassins'],
    ['Mareyeuses_écloseries-2026', 'Mareyeuses_ecloseries-2026'],
    ['ñandú/çà', 'nanduca'],
    ['  Caisse.  ', 'Caisse'],
    ['Œuvre', 'uvre'], // a ligature does not decompose: dropped
    ['Ｖｅｌｄｒａ', 'VELDRA'], // full-width letters are not ASCII
    ['ß', 'VELDRA'],
    ['***', 'VELDRA'],
    ['   ', 'VELDRA'],
    ['', 'VELDRA'],
  ])('%j → %j', (nom, attendu) => {
    expect(reduireNomAscii(nom)).toBe(attendu);
  });
});
