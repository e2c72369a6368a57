import { describe, expect, it } from 'vitest';
import { calculerAjustement, type Mesure } from './ajustementTitre';
import { clavierOuvert, classeLargeur, elementAvecClavier, modeTelephone, normaliserFenetre, telephoneBas } from './gabarit';

describe('width classes and phone mode', () => {
  it.each([
    [320, 'telephone'],
    [639, 'telephone'],
    [640, 'tablette'],
    [1023, 'tablette'],
    [1024, 'bureau'],
  ] as const)('%i px is %s', (l, c) => expect(classeLargeur(l)).toBe(c));

  it.each([
    ['upright phone', 390, 844, true, true, false],
    ['phone turned to landscape', 844, 390, true, true, true],
    ['900 px desktop with a mouse', 900, 390, false, false, false],
    ['wide touch tablet', 1000, 700, true, false, false],
    ['landscape beyond 920', 930, 420, true, false, false],
    ['narrow window with a mouse', 600, 900, false, true, false],
  ] as const)('%s', (_n, l, h, tactile, tel, bas) => {
    const f = { largeur: l, hauteur: h, pointeurGrossier: tactile };
    expect(modeTelephone(f)).toBe(tel);
    expect(telephoneBas(f)).toBe(bas);
  });

  it('falls back to 1024 × 800 when the size is unknown', () => {
    expect(normaliserFenetre(undefined, NaN, false)).toEqual({ largeur: 1024, hauteur: 800, pointeurGrossier: false });
  });
});

describe('on-screen keyboard', () => {
  const el = (html: string) => {
    const d = document.createElement('div');
    d.innerHTML = html;
    return d.firstElementChild;
  };
  it.each([
    ['<input>', true],
    ['<input type="tel">', true],
    ['<textarea></textarea>', true],
    ['<select></select>', true],
    ['<input type="checkbox">', false],
    ['<input type="range">', false],
    ['<input type="file">', false],
    ['<button>x</button>', false],
  ])('%s', (html, attendu) => expect(elementAvecClavier(el(html))).toBe(attendu));

  it.each([
    ['viewport shrunk under 78 %', 390, 600, 844, false, true],
    ['viewport at 80 %', 390, 676, 844, false, false],
    ['text box focused', 390, 844, 844, true, true],
    ['never at 640 px and more', 640, 300, 844, true, false],
  ])('%s', (_n, l, hv, hf, focus, attendu) => expect(clavierOuvert(l, hv, hf, focus)).toBe(attendu));
});

describe('title fitting', () => {
  // A text of 40 characters, 0.6 em wide each, letter spacing added per character.
  const mesure =
    (journal: string[]): Mesure =>
    (t, e) => {
      journal.push(`${t}/${e}`);
      return 40 * t * (0.6 + e);
    };

  it('shrinks to 11.2, tightens to −0.04 em, then shrinks to the minimum and stops', () => {
    const journal: string[] = [];
    const r = calculerAjustement(200, mesure(journal), 10, 16.5);
    expect(r).toEqual({ taillePx: 10, espacementEm: -0.04 });
    const tailles = journal.map((j) => Number(j.split('/')[0]));
    expect(tailles.slice(0, 3)).toEqual([16.5, 16.1, 15.7]);
    expect(journal).toContain('11.2/0');
    expect(journal).toContain('11.2/-0.04');
    expect(journal.indexOf('11.2/-0.04')).toBeLessThan(journal.indexOf('10.9/-0.04'));
    expect(journal.at(-1)).toBe('10/-0.04');
  });

  it.each([
    ['fits at once', 1000, { taillePx: 16.5, espacementEm: 0 }],
    ['element under 40 px is left alone', 30, { taillePx: 16.5, espacementEm: 0 }],
    // 40 × t × 0.6 ≤ 300.5 → t ≤ 12.52: 16.5 − 10 × 0.4 = 12.5
    ['stops as soon as it fits', 300, { taillePx: 12.5, espacementEm: 0 }],
  ])('%s', (_n, largeur, attendu) => {
    expect(calculerAjustement(largeur, mesure([]), 10, 16.5)).toEqual(attendu);
  });

  it('login range never goes under 14 px', () => {
    const r = calculerAjustement(100, mesure([]), 14, 20);
    expect(r).toEqual({ taillePx: 14, espacementEm: -0.04 });
  });
});
