import { exemplesCalcules, moduleParId } from '../../core/catalogue';
import type { Valeurs } from '../../core/catalogue';
import { byNewestChange, displayedList, headerCountText, nextSort, normaliseSearch, sortRecords } from './listRules';

const M1 = moduleParId('module1')!;
const M5 = moduleParId('module5')!;

function withEnvelope(module = M1): Valeurs[] {
  return exemplesCalcules(module).map((v, i) => ({
    ...v,
    id: `ex-${module.id}-${i + 1}`,
    version_enregistrement: 1,
    modifie_le: `2026-11-2${i}T10:00:00.000Z`,
    est_exemple: true,
  }));
}

describe('search', () => {
  it.each([
    ['  Pêche ÉTÉ ', 'peche ete'],
    ['Ça', 'ca'],
    ['', ''],
  ])('normalises %j', (t, n) => expect(normaliseSearch(t)).toBe(n));

  it.each([
    ['payé', ['OND-VT-001']],
    ['SOLDÉ', ['OND-VT-002', 'OND-VT-003']],
    ['POTO-poto', ['OND-VT-001']],
    ['ex-module1-2', ['OND-VT-002']],
    ['  238000 ', ['OND-VT-001']],
    ['introuvable', []],
  ])('%j finds %j', (q, bons) => {
    const recs = withEnvelope();
    const got = displayedList(recs, M1, { recherche: q, filtreStatut: 'TOUS', triColonne: 'numero_bon', triSens: 'asc' });
    expect(got.map((r) => r.numero_bon)).toEqual(bons);
  });

  it('finds an accented status from a plain word', () => {
    const recs = [{ id: 'a', statut: 'Commandé / Pêche prévue' }, { id: 'b', statut: 'Livré / Solde dû' }];
    expect(displayedList(recs, M1, { recherche: 'PECHE prevue', filtreStatut: 'TOUS', triColonne: null, triSens: 'asc' })).toEqual([recs[0]]);
  });

  it('filters on the exact status text before searching', () => {
    const recs = withEnvelope();
    const got = displayedList(recs, M1, { recherche: 'ond', filtreStatut: 'Livré / Solde dû', triColonne: null, triSens: 'asc' });
    expect(got.map((r) => r.numero_bon)).toEqual(['OND-VT-002']);
  });
});

describe('sort', () => {
  const cash = (entree: unknown, date: string, lib: string): Valeurs => ({ montant_entree: entree, date_operation: date, libelle_operation: lib });
  it.each([
    ['montant_entree', 'asc', [9, 10, 100, '']],
    ['montant_entree', 'desc', [100, 10, 9, '']],
  ])('money column %s %s is numeric, empty counting as 0', (col, sens, order) => {
    const recs = [cash(10, '', ''), cash(9, '', ''), cash('', '', ''), cash(100, '', '')];
    const sorted = sortRecords(recs, M5, col, sens as 'asc' | 'desc').map((r) => r.montant_entree);
    if (sens === 'asc') expect(sorted).toEqual(['', 9, 10, 100]);
    else expect(sorted).toEqual(order);
  });

  it('orders dates by their ordering key', () => {
    const recs = [cash(0, '01/01/2026', ''), cash(0, '31/12/2025', ''), cash(0, '05/12/2026', ''), cash(0, '28/11/2026', '')];
    expect(sortRecords(recs, M5, 'date_operation', 'asc').map((r) => r.date_operation))
      .toEqual(['31/12/2025', '01/01/2026', '28/11/2026', '05/12/2026']);
  });

  it('uses French collation for text and keeps equal keys in loaded order', () => {
    const recs = [cash(1, '', 'éclosion'), cash(2, '', 'Zèbre'), cash(3, '', 'ecole'), cash(4, '', 'Ecole'), cash(5, '', 'ecole')];
    const asc = sortRecords(recs, M5, 'libelle_operation', 'asc').map((r) => r.montant_entree);
    expect(asc).toEqual([1, 3, 5, 4, 2]);
    const desc = sortRecords(recs, M5, 'libelle_operation', 'desc').map((r) => r.montant_entree);
    expect(desc).toEqual([2, 4, 3, 5, 1]);
  });

  it.each([
    [{ colonne: 'a', sens: 'asc' as const }, 'a', { colonne: 'a', sens: 'desc' }],
    [{ colonne: 'a', sens: 'desc' as const }, 'a', { colonne: 'a', sens: 'asc' }],
    [{ colonne: 'a', sens: 'desc' as const }, 'b', { colonne: 'b', sens: 'asc' }],
    [{ colonne: null, sens: 'desc' as const }, 'b', { colonne: 'b', sens: 'asc' }],
  ])('header click from %j on %s', (cur, col, next) => expect(nextSort(cur, col)).toEqual(next));

  it('loads newest change first', () => {
    const recs = [{ modifie_le: '2026-01-01T00:00:00.000Z' }, { modifie_le: '2026-03-01T00:00:00.000Z' }, { modifie_le: '2026-02-01T00:00:00.000Z' }];
    expect(byNewestChange(recs).map((r) => r.modifie_le)).toEqual(['2026-03-01T00:00:00.000Z', '2026-02-01T00:00:00.000Z', '2026-01-01T00:00:00.000Z']);
  });
});

describe('header count', () => {
  it.each([
    [[], false, '0 élément'],
    [[{ est_exemple: false }], false, '1 élément'],
    [[{ est_exemple: true }, { est_exemple: true }, { est_exemple: true }], false, '3 éléments (exemples)'],
    [[{ est_exemple: true }, { est_exemple: false }], true, '2 éléments · Lecture seule'],
  ])('%j', (recs, ro, text) => expect(headerCountText(recs, ro)).toBe(text));
});
