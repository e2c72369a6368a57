import { freshDatabase } from './dbTestUtil';
import { getDb, TABLES } from './db';
import type { EntreeJournal } from './journal';
import { upsert } from './records';
import { applyTombstones, CLE_TOMBSTONES, mergeTombstoneLists, mergeTombstones, readTombstones, type Tombstone } from './tombstones';

const tb = (table: string, id: string, by = 'awa', at = '2026-01-01T00:00:00.000Z'): Tombstone => ({ table, id, deleted_at: at, deleted_by: by });
const ids = (l: Tombstone[]) => l.map((t) => `${t.table}:${t.id}:${t.deleted_by}`);

async function actions(): Promise<string[]> {
  const all = (await (await getDb()).getAllFromIndex(TABLES.journal, 'horodatage')) as EntreeJournal[];
  return all.map((e) => `${e.action} ${e.cible} ${e.details} ${e.utilisateur}`);
}

beforeEach(freshDatabase);

describe('mergeTombstoneLists', () => {
  const base = [tb('t', 'a'), tb('t', 'b'), tb('u', 'a')];
  test.each([
    ['appends new pairs in order', [tb('t', 'c'), tb('v', 'd')], ['t:a:awa', 't:b:awa', 'u:a:awa', 't:c:awa', 'v:d:awa']],
    ['replaces a known pair where it stands', [tb('t', 'b', 'kevin')], ['t:a:awa', 't:b:kevin', 'u:a:awa']],
    ['the same id in another table is another pair', [tb('v', 'a', 'kevin')], ['t:a:awa', 't:b:awa', 'u:a:awa', 'v:a:kevin']],
    ['a pair repeated in the received list ends with its last content', [tb('t', 'z', 'x'), tb('t', 'z', 'y')], ['t:a:awa', 't:b:awa', 'u:a:awa', 't:z:y']],
    ['malformed entries are skipped', [null, 'x', { table: 't' }, { table: 1, id: 'q' }], ['t:a:awa', 't:b:awa', 'u:a:awa']],
  ])('%s', (_name, received, expected) => {
    expect(ids(mergeTombstoneLists(base, received))).toEqual(expected);
    expect(base).toHaveLength(3);
  });

  test('keeps only the 2000 newest, dropping from the front', () => {
    const many = Array.from({ length: 1999 }, (_, i) => tb('t', `n${i}`));
    const out = mergeTombstoneLists([tb('t', 'vieux1'), tb('t', 'vieux2')], [...many, tb('t', 'vieux2', 'kevin')]);
    expect(out).toHaveLength(2000);
    // vieux1 dropped; vieux2 was replaced in place and is now the oldest kept
    expect(ids(out.slice(0, 2))).toEqual(['t:vieux2:kevin', 't:n0:awa']);
  });
});

describe('stored list', () => {
  test.each([
    ['absent', undefined],
    ['not a list', { table: 't', id: 'a' }],
    ['a text', 'oops'],
  ])('reads as empty when %s', async (_n, valeur) => {
    if (valeur !== undefined) await (await getDb()).put(TABLES.meta, { cle: CLE_TOMBSTONES, valeur });
    expect(await readTombstones()).toEqual({ ok: true, message: '', tombstones: [] });
  });

  test('mergeTombstones stores and returns the merged list', async () => {
    await mergeTombstones([tb('t', 'a'), tb('t', 'b')]);
    const r = await mergeTombstones([tb('t', 'a', 'kevin'), tb('x', 'y')]);
    expect(ids(r.tombstones)).toEqual(['t:a:kevin', 't:b:awa', 'x:y:awa']);
    expect(ids((await readTombstones()).tombstones)).toEqual(ids(r.tombstones));
  });

  test('a received value that is not a list merges nothing', async () => {
    await mergeTombstones([tb('t', 'a')]);
    expect(ids((await mergeTombstones({ nope: true })).tombstones)).toEqual(['t:a:awa']);
  });
});

describe('applyTombstones', () => {
  const T = 'etangs_bassins';

  beforeEach(async () => {
    for (const id of ['e1', 'e2', 'e3']) await upsert(T, { id }, 'awa');
  });

  test('deletes the named local records, counts them, merges every marker and journals once', async () => {
    const r = await applyTombstones([tb(T, 'e1', 'pc2'), tb(T, 'inconnu'), tb(T, 'e3', 'pc2'), tb(T, 'e1', 'pc2'), tb('autre_table', 'e2')], 'proprietaire');
    expect(r).toEqual({ ok: true, message: '', nb: 2 });
    expect(((await (await getDb()).getAll(T)) as { id: string }[]).map((x) => x.id)).toEqual(['e2']);
    expect(ids((await readTombstones()).tombstones)).toEqual([`${T}:e1:pc2`, `${T}:inconnu:awa`, `${T}:e3:pc2`, 'autre_table:e2:awa']);
    expect((await actions()).at(-1)).toBe('SYNC_TOMBSTONES sync_locale nb=2 proprietaire');
  });

  test.each([
    ['a table that is not a module table', [tb('comptes', 'e1'), tb('inconnue', 'e2')], 2],
    ['ids that match no local record', [tb(T, 'x1'), tb(T, 'x2')], 2],
    ['an empty id', [tb(T, '')], 1],
  ])('%s: nothing deleted, no journal entry, markers still joined', async (_n, received, kept) => {
    const before = await actions();
    expect(await applyTombstones(received, 'awa')).toEqual({ ok: true, message: '', nb: 0 });
    expect(await (await getDb()).count(T)).toBe(3);
    expect(await actions()).toEqual(before);
    expect((await readTombstones()).tombstones).toHaveLength(kept);
  });

  test('an empty list does nothing', async () => {
    expect(await applyTombstones([], 'awa')).toEqual({ ok: true, message: '', nb: 0 });
    expect(await (await getDb()).get(TABLES.meta, CLE_TOMBSTONES)).toBeUndefined();
  });
});
