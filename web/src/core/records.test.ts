import { uuidV4 } from '../platform/crypto';
import { freshDatabase } from './dbTestUtil';
import { getDb, TABLES } from './db';
import { verify, type EntreeJournal } from './journal';
import { countByModule, deleteGroup, readTable, upsert, type Enregistrement } from './records';
import { CLE_TOMBSTONES, readTombstones, type Tombstone } from './tombstones';

vi.mock('../platform/crypto', async (importOriginal) => {
  const actual = await importOriginal<typeof import('../platform/crypto')>();
  return { ...actual, uuidV4: vi.fn(actual.uuidV4) };
});

const T = 'ventes_piscicoles';
const UUID = /^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/;

async function journal(): Promise<Pick<EntreeJournal, 'utilisateur' | 'action' | 'cible' | 'details'>[]> {
  const all = (await (await getDb()).getAllFromIndex(TABLES.journal, 'horodatage')) as EntreeJournal[];
  return all.map(({ utilisateur, action, cible, details }) => ({ utilisateur, action, cible, details }));
}

async function tombs(): Promise<Tombstone[]> {
  const r = await readTombstones();
  expect(r.ok).toBe(true);
  return r.tombstones;
}

async function save(values: Record<string, unknown>, training = false): Promise<Enregistrement> {
  const r = await upsert(T, values, 'awa', training);
  if (!r.ok) throw new Error(r.message);
  return r.enregistrement;
}

beforeEach(freshDatabase);
afterEach(() => vi.useRealTimers());

describe('upsert', () => {
  test('creates version 1 with a fresh id and operation id, then journals CREATION', async () => {
    const r = await save({ nom_client: 'Maman Solange', quantite: 12 });
    expect(r.id).toMatch(UUID);
    expect(r.op_uuid).toMatch(UUID);
    expect(r.op_uuid).not.toBe(r.id);
    expect(r).toMatchObject({ nom_client: 'Maman Solange', quantite: 12, version_enregistrement: 1, est_exemple: false, est_formation: false });
    expect(r.cree_le).toMatch(/^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z$/);
    expect(r.modifie_le).toBe(r.cree_le);
    expect(await (await getDb()).get(T, r.id)).toEqual(r);
    expect(await journal()).toEqual([{ utilisateur: 'awa', action: 'CREATION', cible: `${T}:${r.id}`, details: 'version=1' }]);
  });

  test('a new operation on a stored record: version +1 whatever the values say, creation time kept, other fields kept', async () => {
    vi.useFakeTimers({ toFake: ['Date'] });
    vi.setSystemTime(new Date('2026-11-01T08:00:00.000Z'));
    const first = await save({ id: 'r1', nom_client: 'A', quantite: 5 });
    vi.setSystemTime(new Date('2026-11-02T08:00:00.000Z'));
    const second = await save({ id: 'r1', nom_client: 'B', version_enregistrement: 99, cree_le: '1999-01-01T00:00:00.000Z', modifie_le: 'x' });
    expect(second).toMatchObject({
      id: 'r1',
      nom_client: 'B',
      quantite: 5,
      version_enregistrement: 2,
      cree_le: '2026-11-01T08:00:00.000Z',
      modifie_le: '2026-11-02T08:00:00.000Z',
    });
    expect(second.op_uuid).not.toBe(first.op_uuid);
    expect(await journal()).toEqual([
      { utilisateur: 'awa', action: 'CREATION', cible: `${T}:r1`, details: 'version=1' },
      { utilisateur: 'awa', action: 'MODIFICATION', cible: `${T}:r1`, details: 'version=2' },
    ]);
    expect((await verify()).intact).toBe(true);
  });

  test('replaying the stored operation id writes nothing', async () => {
    const first = await save({ id: 'r1', op_uuid: 'op-42', nom_client: 'A' });
    const r = await upsert(T, { id: 'r1', op_uuid: 'op-42', nom_client: 'changé' }, 'collab_wifi');
    expect(r).toEqual({ ok: true, message: '', enregistrement: first, rejoue: true });
    expect(await (await getDb()).get(T, 'r1')).toEqual(first);
    expect(await journal()).toHaveLength(1);
  });

  test('a stored record without a version gets version 1', async () => {
    await (await getDb()).put(T, { id: 'vieux', nom_client: 'X' });
    expect((await save({ id: 'vieux' })).version_enregistrement).toBe(1);
    expect((await journal())[0].action).toBe('MODIFICATION');
  });

  test('training writes are flagged, leave no journal entry and do not touch markers', async () => {
    await save({ id: 'r1' });
    await deleteGroup(T, ['r1'], 'awa');
    const before = await journal();
    const r = await save({ id: 'r1', nom_client: 'Exercice' }, true);
    expect(r.est_formation).toBe(true);
    expect(await journal()).toEqual(before);
    expect((await tombs()).map((t) => t.id)).toEqual(['r1']);
  });

  test('saving a deleted id again (outside training) removes its marker only', async () => {
    await deleteGroup(T, ['r1', 'r2'], 'awa');
    await deleteGroup('caisse_piscicole', ['r1'], 'awa');
    await save({ id: 'r1' });
    expect((await tombs()).map((t) => `${t.table}:${t.id}`)).toEqual([`${T}:r2`, 'caisse_piscicole:r1']);
  });

  test('an example edited through the form stops being an example; a flag other than true reads false', async () => {
    await (await getDb()).put(T, { id: 'ex-module1-1', op_uuid: 'op-ex-module1-1', version_enregistrement: 1, est_exemple: true });
    expect((await save({ id: 'ex-module1-1', est_exemple: false })).est_exemple).toBe(false);
    expect((await save({ id: 'autre', est_exemple: 'true' })).est_exemple).toBe(false);
  });

  test.each([
    ['an unknown table', 'comptes', { id: 'x' }, 'Enregistrement impossible : Table inconnue : comptes'],
    ['a value that cannot be stored', T, { id: 'x', rappel: () => 1 }, 'Enregistrement impossible : '],
  ])('reports %s as a failure and writes nothing', async (_name, table, values, message) => {
    const r = await upsert(table, values, 'awa');
    expect(r.ok).toBe(false);
    expect(r.message.startsWith(message)).toBe(true);
    expect(await journal()).toEqual([]);
    expect((await readTable(T)).enregistrements).toEqual([]);
  });

  test('a failing journal write rolls back the record and the marker change', async () => {
    await save({ id: 'r1', nom_client: 'avant' });
    await deleteGroup(T, ['r1'], 'awa');
    await save({ id: 'r1', nom_client: 'avant' });
    await deleteGroup(T, ['r1'], 'awa');
    const existing = (await (await getDb()).getAll(TABLES.journal)) as EntreeJournal[];
    // the next journal id collides with a stored one, so the journal add fails
    vi.mocked(uuidV4).mockReturnValueOnce(existing[0].id);
    const r = await upsert(T, { id: 'r1', op_uuid: 'op-x', nom_client: 'après' }, 'awa');
    expect(r.ok).toBe(false);
    expect(await (await getDb()).get(T, 'r1')).toBeUndefined();
    expect((await tombs()).map((t) => t.id)).toEqual(['r1']);
    expect(await journal()).toHaveLength(4);
  });
});

describe('deleteGroup', () => {
  test('returns the number of ids given, marks each id, journals once', async () => {
    await save({ id: 'a' });
    await save({ id: 'b' });
    const r = await deleteGroup(T, ['a', 'absent', 'b'], 'kevin');
    expect(r).toEqual({ ok: true, message: '', nb: 3 });
    expect((await readTable(T)).enregistrements).toEqual([]);
    const list = await tombs();
    expect(list.map((t) => [t.table, t.id, t.deleted_by])).toEqual([
      [T, 'a', 'kevin'],
      [T, 'absent', 'kevin'],
      [T, 'b', 'kevin'],
    ]);
    expect(new Set(list.map((t) => t.deleted_at)).size).toBe(1);
    expect((await journal()).at(-1)).toEqual({ utilisateur: 'kevin', action: 'SUPPRESSION_GROUPEE', cible: T, details: 'nb=3' });
  });

  test('a pair deleted again keeps its place with the new time and author', async () => {
    vi.useFakeTimers({ toFake: ['Date'] });
    vi.setSystemTime(new Date('2026-01-01T00:00:00.000Z'));
    await deleteGroup(T, ['a', 'b', 'c'], 'awa');
    vi.setSystemTime(new Date('2026-02-01T00:00:00.000Z'));
    await deleteGroup(T, ['b'], 'collab_wifi');
    expect((await tombs()).map((t) => `${t.id}/${t.deleted_by}/${t.deleted_at.slice(0, 7)}`)).toEqual([
      'a/awa/2026-01',
      'b/collab_wifi/2026-02',
      'c/awa/2026-01',
    ]);
  });

  test('deleting training records still leaves markers and a journal entry', async () => {
    await save({ id: 'f1' }, true);
    await deleteGroup(T, ['f1'], 'awa');
    expect((await tombs()).map((t) => t.id)).toEqual(['f1']);
    expect(await journal()).toEqual([{ utilisateur: 'awa', action: 'SUPPRESSION_GROUPEE', cible: T, details: 'nb=1' }]);
  });

  test('after 2001 single deletions the 2000 most recent markers remain', async () => {
    for (let i = 0; i < 2001; i++) await deleteGroup(T, [`id-${i}`], 'awa');
    const list = await tombs();
    expect(list).toHaveLength(2000);
    expect(list[0].id).toBe('id-1');
    expect(list[1999].id).toBe('id-2000');
  }, 60_000);

  test('an empty list does nothing', async () => {
    expect(await deleteGroup(T, [], 'awa')).toEqual({ ok: true, message: '', nb: 0 });
    expect(await journal()).toEqual([]);
    expect(await (await getDb()).get(TABLES.meta, CLE_TOMBSTONES)).toBeUndefined();
  });

  test('a failure part-way leaves every record, marker and entry as it was', async () => {
    await save({ id: 'a' });
    const r = await deleteGroup(T, ['a', {} as unknown as string], 'awa');
    expect(r.ok).toBe(false);
    expect(r.nb).toBe(0);
    expect((await readTable(T)).enregistrements.map((e) => e.id)).toEqual(['a']);
    expect(await tombs()).toEqual([]);
    expect(await journal()).toHaveLength(1);
  });

  test('refuses a table that is not a module table', async () => {
    expect(await deleteGroup('comptes', ['x'], 'awa')).toEqual({ ok: false, message: 'Suppression impossible : Table inconnue : comptes', nb: 0 });
  });
});

describe('countByModule', () => {
  test('counts records that are not training records, examples included', async () => {
    await save({ id: 'a' });
    await save({ id: 'b', est_exemple: true });
    await save({ id: 'c' }, true);
    await upsert('caisse_piscicole', { id: 'd' }, 'awa');
    expect((await countByModule()).comptes).toEqual({ module1: 2, module2: 0, module3: 0, module4: 0, module5: 1 });
  });
});
