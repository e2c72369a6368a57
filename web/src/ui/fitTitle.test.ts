import { describe, expect, it } from 'vitest';
import { computeTitleFit, type Mesure } from './fitTitle';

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
    const r = computeTitleFit(200, mesure(journal), 10, 16.5);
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
    expect(computeTitleFit(largeur, mesure([]), 10, 16.5)).toEqual(attendu);
  });

  it('login range never goes under 14 px', () => {
    const r = computeTitleFit(100, mesure([]), 14, 20);
    expect(r).toEqual({ taillePx: 14, espacementEm: -0.04 });
  });
});
