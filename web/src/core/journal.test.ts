import { createHash } from 'node:crypto';
import { freshDatabase } from './dbTestUtil';
import { getDb, inWriteTx, TABLES } from './db';
import { append, appendManyInTx, HASH_INITIAL, latest, verify, type EntreeJournal } from './journal';
import { upsert } from './records';

// Independent digest over the stored fields, as an outside auditor would compute it.
const sha256 = (e: EntreeJournal) =>
  createHash('sha256')
    .update([e.hash_precedent, e.horodatage, e.utilisateur, e.action, e.cible, e.details].join('|'), 'utf8')
    .digest('hex');

async function stored(): Promise<EntreeJournal[]> {
  return (await (await getDb()).getAllFromIndex(TABLES.journal, 'horodatage')) as EntreeJournal[];
}

async function appendMany(n: number): Promise<void> {
  for (let i = 1; i <= n; i++) {
    const r = await append('proprietaire', 'MAJ_PARAMETRES', 'structure', `Ferme ${i}`);
    expect(r.ok).toBe(true);
  }
}

beforeEach(freshDatabase);
afterEach(() => vi.useRealTimers());

describe('append', () => {
  test('the first entry chains from 64 zeros and every digest matches an independent SHA-256', async () => {
    await append('Admin', 'INITIALISATION', 'appareil_maitre', 'Pisciculture | Ndjili é');
    await append('Admin', 'CREATION', 'ventes_piscicoles:abc', 'version=1');
    await append('collab_wifi', 'SUPPRESSION_GROUPEE', 'ventes_piscicoles', 'nb=2');
    const all = await stored();
    expect(all).toHaveLength(3);
    expect(all[0].hash_precedent).toBe(HASH_INITIAL);
    expect(all[0].details).toBe('Pisciculture | Ndjili é');
    all.forEach((e, i) => {
      expect(e.hash_courant).toBe(sha256(e));
      expect(e.hash_courant).toMatch(/^[0-9a-f]{64}$/);
      expect(e.horodatage).toMatch(/^\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2}\.\d{3}Z$/);
      if (i > 0) expect(e.hash_precedent).toBe(all[i - 1].hash_courant);
    });
    expect(Object.keys(all[0])).toEqual(['id', 'horodatage', 'utilisateur', 'action', 'cible', 'details', 'hash_precedent', 'hash_courant']);
  });

  test('entries written within one millisecond keep the order of writing and a valid chain', async () => {
    vi.useFakeTimers({ toFake: ['Date'] });
    vi.setSystemTime(new Date('2026-11-28T09:15:02.123Z'));
    await appendMany(12);
    const all = await stored();
    expect(all.map((e) => e.details)).toEqual(Array.from({ length: 12 }, (_, i) => `Ferme ${i + 1}`));
    expect(all[0].horodatage).toBe('2026-11-28T09:15:02.123Z');
    expect(all[11].horodatage).toBe('2026-11-28T09:15:02.134Z');
    expect(await verify()).toMatchObject({ ok: true, intact: true, total: 12 });
  });

  test('appends and record writes started together form one chain in the order they were started', async () => {
    vi.useFakeTimers({ toFake: ['Date'] });
    vi.setSystemTime(new Date('2026-11-28T09:15:02.123Z'));
    const started: Promise<unknown>[] = [];
    for (let i = 1; i <= 6; i++) {
      started.push(append('proprietaire', 'MAJ_PARAMETRES', 'structure', `Ferme ${i}`));
      started.push(upsert('caisse_piscicole', { id: `c${i}` }, 'awa'));
    }
    await Promise.all(started);
    const all = await stored();
    expect(all.map((e) => e.details)).toEqual(Array.from({ length: 6 }, (_, i) => [`Ferme ${i + 1}`, 'version=1']).flat());
    expect(new Set(all.map((e) => e.horodatage)).size).toBe(12);
    all.forEach((e, i) => expect(e.hash_precedent).toBe(i === 0 ? HASH_INITIAL : all[i - 1].hash_courant));
    expect(await verify()).toMatchObject({ intact: true, total: 12 });
  });

  test("a batch in the caller's transaction chains on the stored journal, in order, and goes with the caller's rollback", async () => {
    vi.useFakeTimers({ toFake: ['Date'] });
    vi.setSystemTime(new Date('2026-11-28T09:15:02.123Z'));
    await appendMany(1);
    const db = await getDb();
    const lot = ['a', 'b', 'c'].map((id) => ({ utilisateur: 'awa', action: 'CREATION', cible: `ventes_piscicoles:${id}`, details: 'version=1' }));
    const ecrites = await inWriteTx(db, [TABLES.journal], (tx) => appendManyInTx(tx, lot));
    const all = await stored();
    expect(all.slice(1)).toEqual(ecrites);
    expect(all.map((e) => e.horodatage.slice(-5))).toEqual(['.123Z', '.124Z', '.125Z', '.126Z']);
    all.forEach((e) => expect(e.hash_courant).toBe(sha256(e)));
    expect(await verify()).toMatchObject({ intact: true, total: 4 });

    const echec = inWriteTx(db, [TABLES.journal], async (tx) => {
      await appendManyInTx(tx, lot);
      throw new Error('disque plein');
    });
    await expect(echec).rejects.toThrow('disque plein');
    expect(await stored()).toEqual(all);
  });

  test('a clock that goes backwards still yields increasing times', async () => {
    vi.useFakeTimers({ toFake: ['Date'] });
    vi.setSystemTime(new Date('2026-11-28T10:00:00.000Z'));
    await appendMany(1);
    vi.setSystemTime(new Date('2026-11-28T09:00:00.000Z'));
    await appendMany(1);
    const all = await stored();
    expect(all.map((e) => e.horodatage)).toEqual(['2026-11-28T10:00:00.000Z', '2026-11-28T10:00:00.001Z']);
  });
});

describe('verify', () => {
  test('an empty journal is intact with a total of 0', async () => {
    expect(await verify()).toEqual({ ok: true, message: '', intact: true, total: 0 });
  });

  type Tamper = (db: Awaited<ReturnType<typeof getDb>>, all: EntreeJournal[]) => Promise<void>;
  const cases: { name: string; tamper: Tamper; index: number; total: number }[] = [
    {
      name: 'changed details of the 5th entry',
      tamper: (db, all) => db.put(TABLES.journal, { ...all[4], details: 'Ferme falsifiée' }).then(() => undefined),
      index: 4,
      total: 8,
    },
    {
      name: 'changed user of the 1st entry',
      tamper: (db, all) => db.put(TABLES.journal, { ...all[0], utilisateur: 'intrus' }).then(() => undefined),
      index: 0,
      total: 8,
    },
    {
      name: 'removed 3rd entry',
      tamper: (db, all) => db.delete(TABLES.journal, all[2].id),
      index: 2,
      total: 7,
    },
    {
      name: 'removed last entry (undetectable by the chain alone)',
      tamper: (db, all) => db.delete(TABLES.journal, all[7].id),
      index: -1,
      total: 7,
    },
    {
      name: 'inserted entry with a forged but self-consistent digest',
      tamper: async (db, all) => {
        // half-way between the 2nd and 3rd entries, linked to the 2nd
        const t = new Date((Date.parse(all[1].horodatage) + Date.parse(all[2].horodatage)) / 2).toISOString();
        const e = { ...all[2], id: 'forge', horodatage: t, details: 'ajout', hash_precedent: all[1].hash_courant };
        e.hash_courant = sha256(e);
        await db.put(TABLES.journal, e);
      },
      index: 3,
      total: 9,
    },
    {
      name: 'inserted entry with a wrong digest',
      tamper: async (db, all) => {
        await db.put(TABLES.journal, { ...all[5], id: 'zzzz-forge', details: 'ajout' });
      },
      index: 6,
      total: 9,
    },
  ];

  test.each(cases)('$name', async ({ tamper, index, total }) => {
    vi.useFakeTimers({ toFake: ['Date'] });
    for (let i = 0; i < 8; i++) {
      vi.setSystemTime(new Date(Date.UTC(2026, 10, 28, 9, 15, i)));
      await appendMany(1);
    }
    vi.useRealTimers();
    const db = await getDb();
    await tamper(db, await stored());
    const r = await verify();
    if (index < 0) expect(r).toEqual({ ok: true, message: '', intact: true, total });
    else expect(r).toEqual({ ok: true, message: '', intact: false, total, anomalieIndex: index });
  });
});

describe('latest', () => {
  test('returns the 80 most recent entries, newest first', async () => {
    await appendMany(85);
    const r = await latest(80);
    expect(r.ok).toBe(true);
    expect(r.entrees).toHaveLength(80);
    expect(r.entrees[0].details).toBe('Ferme 85');
    expect(r.entrees[79].details).toBe('Ferme 6');
  });
});
