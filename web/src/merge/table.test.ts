import { mergeTable } from './table';

const fiche = (v: number | undefined, extra: Record<string, unknown> = {}) => ({
  id: 'v1',
  op_uuid: 'op-a',
  ...(v === undefined ? {} : { version_enregistrement: v }),
  cree_le: '2026-01-01T00:00:00.000Z',
  modifie_le: '2026-01-02T00:00:00.000Z',
  est_exemple: false,
  est_formation: false,
  prix_unitaire: 2500,
  nom_client: 'Maman Sophie',
  ...extra,
});

describe('mergeTable', () => {
  test.each([
    ['no local record: added', null, fiche(1), 'ajoute'],
    ['higher version: replaces', fiche(2), fiche(3), 'remplace'],
    ['older version: ignored', fiche(2), fiche(1), 'ignore'],
    ['equal version, another price: conflict', fiche(2), fiche(2, { prix_unitaire: 2700 }), 'conflit'],
    ['equal version, only modifie_le and op_uuid differ: ignored', fiche(2), fiche(2, { modifie_le: '2026-05-05T00:00:00.000Z', op_uuid: 'op-b' }), 'ignore'],
    ['equal version, same content in another member order: conflict', fiche(2), Object.fromEntries(Object.entries(fiche(2)).reverse()), 'conflit'],
    ['equal version, a field on one side only: conflict', fiche(2), fiche(2, { remarque: 'x' }), 'conflit'],
    ['equal version, later modifie_le but same content: ignored (timestamps never decide)', fiche(2, { modifie_le: '2020-01-01T00:00:00.000Z' }), fiche(2), 'ignore'],
    ['both without version count as 1: conflict when different', fiche(undefined), fiche(undefined, { prix_unitaire: 1 }), 'conflit'],
    ['a missing version counts as 1: version 2 replaces it', fiche(undefined), fiche(2), 'remplace'],
  ])('%s', (_n, local, entrante, attendu) => {
    const r = mergeTable(local ? [local] : [], [entrante as ReturnType<typeof fiche>], 'ventes_piscicoles');
    const issue = r.ajoutes.length ? 'ajoute' : r.remplaces.length ? 'remplace' : r.conflits.length ? 'conflit' : 'ignore';
    expect(issue).toBe(attendu);
    expect(r.ajoutes.length + r.remplaces.length + r.conflits.length).toBeLessThanOrEqual(1);
    if (attendu === 'conflit') {
      expect(r.conflits[0]).toEqual({ table: 'ventes_piscicoles', id: 'v1', local, distant: entrante, source: 'paquet' });
    }
    if (attendu === 'ajoute' || attendu === 'remplace') expect([...r.ajoutes, ...r.remplaces][0]).toBe(entrante);
  });

  test('the local records are indexed once: two incoming copies of a new id are both added, in package order', () => {
    const a = fiche(1, { id: 'n', nom_client: 'A' });
    const b = fiche(1, { id: 'n', nom_client: 'B' });
    const r = mergeTable([fiche(1, { id: 'autre' })], [a, b], 't');
    expect(r.ajoutes).toEqual([a, b]);
  });
});
