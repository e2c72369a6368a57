import { freshDatabase } from '../core/dbTestUtil';
import { getDb, TABLES } from '../core/db';
import type { EntreeJournal } from '../core/journal';
import { readTable } from '../core/records';
import { readTombstones } from '../core/tombstones';
import { mergeTable } from './table';
import { subscribeConflicts, addConflicts, conflitsEnAttente, removeFirstConflict, clearConflicts, type ConflitEnAttente } from './pendingConflicts';
import { resoudreConflit } from './resolveConflict';

async function journal(): Promise<string[]> {
  const all = (await (await getDb()).getAllFromIndex(TABLES.journal, 'horodatage')) as EntreeJournal[];
  return all.map((e) => `${e.action} ${e.cible} ${e.details} ${e.utilisateur}`);
}

const version = (v: number | undefined, prix: number, op: string) => ({
  id: 'a1b2c3d4e5f6a7b8',
  op_uuid: op,
  ...(v === undefined ? {} : { version_enregistrement: v }),
  cree_le: `2026-01-0${prix % 7}T00:00:00.000Z`,
  modifie_le: '2026-02-01T00:00:00.000Z',
  est_exemple: false,
  est_formation: false,
  prix_unitaire: prix,
});

const conflit = (vl: number | undefined, vd: number | undefined): ConflitEnAttente => ({
  table: 'ventes_piscicoles',
  id: 'a1b2c3d4e5f6a7b8',
  local: version(vl, 2600, 'op-local'),
  distant: version(vd, 2700, 'op-distant'),
  source: 'paquet',
});

beforeEach(async () => {
  await freshDatabase();
  clearConflicts();
});

describe('resoudreConflit', () => {
  test.each([
    ['local', 2, 2, 3, 'CONFLIT_RESOLU_LOCAL', 'version locale conservée'],
    ['distant', 2, 2, 3, 'CONFLIT_RESOLU_DISTANT', 'version distante appliquée'],
    ['local', 1, 4, 5, 'CONFLIT_RESOLU_LOCAL', 'version locale conservée'],
    ['distant', undefined, undefined, 2, 'CONFLIT_RESOLU_DISTANT', 'version distante appliquée'],
  ] as const)('keep %s of v%s / v%s: writes v%s and journals %s', async (choix, vl, vd, attendue, action, issue) => {
    const c = conflit(vl, vd);
    const avant = Date.now();
    const r = await resoudreConflit(c, choix, 'awa');
    expect(r.ok && r.message).toBe(`Conflit résolu sur a1b2c3d4e5 (${issue}).`);
    const [stocke] = (await readTable('ventes_piscicoles')).enregistrements;
    const choisi = c[choix];
    expect(Object.keys(stocke)).toEqual([...Object.keys(choisi), ...('version_enregistrement' in choisi ? [] : ['version_enregistrement'])]);
    expect(stocke).toMatchObject({ ...choisi, version_enregistrement: attendue, op_uuid: expect.any(String), modifie_le: expect.any(String) });
    expect(stocke.op_uuid).toMatch(/^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/);
    expect(Date.parse(stocke.modifie_le)).toBeGreaterThanOrEqual(avant - 1);
    expect(stocke.cree_le).toBe(choisi.cree_le);
    expect(await journal()).toEqual([`${action} ventes_piscicoles:a1b2c3d4e5f6a7b8 version=${attendue} awa`]);
    expect((await readTombstones()).tombstones).toEqual([]);
  });

  test('the resolved record replaces the other device copy instead of raising the conflict again', async () => {
    const c = conflit(2, 2);
    const r = await resoudreConflit(c, 'local', '');
    expect(r.ok).toBe(true);
    const resolu = r.ok ? (r.enregistrement as { id: string }) : { id: '' };
    expect(mergeTable([c.distant], [resolu], c.table)).toMatchObject({ remplaces: [resolu], conflits: [] });
    expect((await journal())[0]).toMatch(/ proprietaire$/);
  });

  test('a table outside the catalogue writes nothing', async () => {
    const r = await resoudreConflit({ ...conflit(2, 2), table: 'comptes' }, 'distant', 'awa');
    expect(r).toEqual({ ok: false, message: 'Résolution impossible : table inconnue comptes' });
    expect(await (await getDb()).getAll(TABLES.comptes)).toEqual([]);
    expect(await journal()).toEqual([]);
  });
});

describe('pending list', () => {
  test('appends after the pending ones, drops the first, empties; listeners hear each change', () => {
    const vus: number[] = [];
    const fin = subscribeConflicts(() => vus.push(conflitsEnAttente().length));
    const [c1, c2, c3] = [conflit(1, 1), conflit(2, 2), conflit(3, 3)];
    addConflicts([c1]);
    addConflicts([]);
    const instantane = conflitsEnAttente();
    expect(conflitsEnAttente()).toBe(instantane); // stable until it changes
    addConflicts([c2, c3]);
    expect(conflitsEnAttente()).toEqual([c1, c2, c3]);
    removeFirstConflict();
    expect(conflitsEnAttente()).toEqual([c2, c3]);
    clearConflicts();
    fin();
    addConflicts([c1]);
    expect(vus).toEqual([1, 3, 2, 0]);
  });
});
