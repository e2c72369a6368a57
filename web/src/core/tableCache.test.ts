import { freshDatabase } from './dbTestUtil';
import { closeDb, DB_NAME, getDb } from './db';
import { eraseExamples, generateExamples } from './examples';
import { countByModule, deleteGroup, readTable, upsert } from './records';
import { generationTable, memoriserTable, oublierTables, surTablesModifiees, tableEnCache } from './tableCache';
import { applyTombstones } from './tombstones';

const T = 'ventes_piscicoles';
const C = 'caisse_piscicole';

/** What the database holds, read on a connection of its own (no cache). */
async function stored(table: string): Promise<unknown[]> {
  await closeDb();
  const all = await (await getDb()).getAll(table);
  await closeDb();
  return all;
}

async function listed(table: string): Promise<unknown[]> {
  const r = await readTable(table);
  expect(r.ok).toBe(true);
  return r.enregistrements;
}

async function seed(): Promise<void> {
  for (const id of ['b', 'd', 'f']) expect((await upsert(T, { id, nom_client: id }, 'awa')).ok).toBe(true);
}

beforeEach(freshDatabase);

describe('table cache', () => {
  // Each writer runs after the table was read once (so the cache is filled);
  // the listing must then equal what the database holds.
  test.each<[string, () => Promise<unknown>]>([
    ['new id in the middle', () => upsert(T, { id: 'c', nom_client: 'c' }, 'awa')],
    ['new id at the end and at the front', async () => (await upsert(T, { id: 'z' }, 'awa'), await upsert(T, { id: 'a' }, 'awa'))],
    ['edit of an existing record', () => upsert(T, { id: 'd', nom_client: 'changé' }, 'awa')],
    ['training record', () => upsert(T, { id: 'e', nom_client: 'stagiaire' }, 'awa', true)],
    ['replayed operation id', async () => upsert(T, { id: 'd', op_uuid: ((await listed(T)) as { id: string; op_uuid: string }[]).find((r) => r.id === 'd')!.op_uuid }, 'awa')],
    ['grouped deletion, with an unknown id', () => deleteGroup(T, ['b', 'nope', 'f'], 'awa')],
    ['received deletion markers', () => applyTombstones([{ table: T, id: 'd', deleted_at: 'x', deleted_by: 'y' }, { table: C, id: 'q', deleted_at: 'x', deleted_by: 'y' }], 'awa')],
    ['examples generated then erased', async () => (await generateExamples('awa'), await listed(T), await eraseExamples('awa'))],
    ['examples generated', () => generateExamples('awa')],
  ])('%s', async (_name, write) => {
    await seed();
    await listed(T);
    await listed(C);
    await write();
    expect(await listed(T)).toEqual(await stored(T));
  });

  test('a write that fails leaves the listing as the database is', async () => {
    await seed();
    const before = await listed(T);
    const r = await upsert(T, { id: 'c', piege: () => 1 }, 'awa');
    expect(r.ok).toBe(false);
    expect(await listed(T)).toEqual(before);
    expect(await listed(T)).toEqual(await stored(T));
  });

  test('a read begun before a write does not bring the older table back', async () => {
    await seed();
    const early = readTable(T);
    const write = upsert(T, { id: 'c' }, 'awa');
    await Promise.all([early, write]);
    expect((await listed(T)).map((r) => (r as { id: string }).id)).toEqual(['b', 'c', 'd', 'f']);
  });

  test('a read that spans a reported change is not remembered', async () => {
    const db = await getDb();
    const generation = generationTable(C);
    oublierTables(db, [C]); // another page's write lands while the read runs
    memoriserTable(db, C, [{ id: 'ancien' }], generation);
    expect(tableEnCache(db, C)).toBeUndefined();
    memoriserTable(db, C, [{ id: 'frais' }], generationTable(C));
    expect(tableEnCache(db, C)).toEqual([{ id: 'frais' }]);
  });

  test('changing a returned record does not change the listing', async () => {
    await seed();
    await listed(T);
    const r = await upsert(T, { id: 'c', nom_client: 'vrai' }, 'awa');
    if (!r.ok) throw new Error(r.message);
    r.enregistrement.nom_client = 'faux';
    expect((await listed(T)).find((x) => (x as { id: string }).id === 'c')).toMatchObject({ nom_client: 'vrai' });
  });

  test('the start-up count fills the cache and follows later writes', async () => {
    await seed();
    await upsert(T, { id: 'e' }, 'awa', true);
    expect((await countByModule()).comptes.module1).toBe(3);
    await upsert(T, { id: 'g' }, 'awa');
    await deleteGroup(T, ['b'], 'awa');
    expect((await countByModule()).comptes.module1).toBe(3);
    expect(await listed(T)).toEqual(await stored(T));
  });

  test('another page announcing a change makes the next listing read the database', async () => {
    await seed();
    await listed(T);
    // Another page writes on its own connection, then announces it.
    const other = await new Promise<IDBDatabase>((ok, ko) => {
      const r = indexedDB.open(DB_NAME);
      r.onsuccess = () => ok(r.result);
      r.onerror = () => ko(r.error);
    });
    await new Promise<void>((ok, ko) => {
      const tx = other.transaction(T, 'readwrite');
      tx.objectStore(T).put({ id: 'ailleurs', est_formation: false });
      tx.oncomplete = () => ok();
      tx.onerror = () => ko(tx.error);
    });
    other.close();
    const canal = new BroadcastChannel('veldra-tables-modifiees');
    canal.postMessage({ tables: [T] });
    canal.close();
    await vi.waitFor(async () => expect((await listed(T)).map((r) => (r as { id: string }).id)).toContain('ailleurs'));
  });

  // A screen open while a write lands is told once the write has committed, whatever wrote it.
  test('listeners hear every committed write, and only committed ones', async () => {
    await seed();
    const entendu: string[][] = [];
    const fin = surTablesModifiees((t) => entendu.push([...t]));
    const raté = surTablesModifiees(() => {
      throw new Error('écran cassé');
    });
    await upsert(T, { id: 'c' }, 'awa');
    await upsert(T, { id: 'x', piege: () => 1 }, 'awa');
    await deleteGroup(C, ['q'], 'awa');
    await generateExamples('awa');
    oublierTables(await getDb(), [T, C]);
    const canal = new BroadcastChannel('veldra-tables-modifiees');
    canal.postMessage({ tables: [C, 3] });
    canal.close();
    await vi.waitFor(() => expect(entendu.at(-1)).toEqual([C]));
    fin();
    raté();
    await upsert(T, { id: 'apres' }, 'awa');
    expect(entendu[0]).toEqual([T]);
    expect(entendu[1]).toEqual([C]);
    expect(entendu.flat()).toEqual(expect.arrayContaining(['ventes_piscicoles', 'caisse_piscicole', 'etangs_bassins']));
    expect(entendu.at(-2)).toEqual([T, C]);
    expect(entendu.length).toBe(2 + 5 + 2);
  });
});
