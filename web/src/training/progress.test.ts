import { describe, expect, it } from 'vitest';
import { MODULES } from '../core/catalogue';
import type { ResultatFormation } from './marking';
import { badge, diplomaEarned, noteAffichee, passedCount } from './progress';
import type { ResultatsApprenant } from './results';

describe('module card', () => {
  it.each([
    [undefined, 'À commencer', 'attention', 'À évaluer'],
    [0, 'À reprendre', 'attention', '0/20'],
    [12, 'À reprendre', 'attention', '12/20'],
    [14, 'Réussi', 'succes', '14/20'],
    [20, 'Réussi', 'succes', '20/20'],
  ])('mark %s', (note, libelle, ton, affichee) => {
    expect(badge(note)).toEqual({ libelle, ton });
    expect(noteAffichee(note)).toBe(affichee);
  });
});

function resultats(notes: Record<string, number>): ResultatsApprenant {
  const r: ResultatsApprenant = {};
  for (const [id, note] of Object.entries(notes)) r[id] = { module_id: id, note } as ResultatFormation;
  return r;
}

describe('progress and diploma', () => {
  const quatre = { module1: 16, module2: 14, module3: 20, module4: 18 };
  it.each([
    ['no result', {}, 0, false],
    ['four modules passed', quatre, 4, false],
    ['five, one below the pass mark', { ...quatre, module5: 12 }, 4, false],
    ['all five passed', { ...quatre, module5: 14 }, 5, true],
  ])('%s', (_cas, notes, reussis, diplome) => {
    expect(passedCount(MODULES, resultats(notes))).toBe(reussis);
    expect(diplomaEarned(MODULES, resultats(notes))).toBe(diplome);
  });
});
