import { freshDatabase } from './dbTestUtil';
import { MODULES } from './catalogue';
import { getDb, TABLES } from './db';
import { eraseExamples, generateExamples } from './examples';
import type { EntreeJournal } from './journal';
import { countByModule, readTable, upsert } from './records';
import { readTombstones } from './tombstones';

async function actions(): Promise<string[]> {
  const all = (await (await getDb()).getAllFromIndex(TABLES.journal, 'horodatage')) as EntreeJournal[];
  return all.map((e) => `${e.action} ${e.cible} ${e.details}`);
}

beforeEach(freshDatabase);

describe('generateExamples', () => {
  test('creates the 15 examples once, with envelope and computed fields, and journals each run', async () => {
    expect(await generateExamples('awa')).toEqual({ ok: true, message: '15 exemples créés.', nb: 15 });
    expect(await generateExamples('awa')).toEqual({ ok: true, message: '0 exemples créés.', nb: 0 });
    expect(await actions()).toEqual(['GENERATION_EXEMPLES tous_modules nb=15', 'GENERATION_EXEMPLES tous_modules nb=0']);

    const ventes = (await readTable('ventes_piscicoles')).enregistrements;
    expect(ventes.map((r) => r.id)).toEqual(['ex-module1-1', 'ex-module1-2', 'ex-module1-3']);
    const first = ventes[0];
    expect(first).toMatchObject({
      op_uuid: 'op-ex-module1-1',
      version_enregistrement: 1,
      est_exemple: true,
      est_formation: false,
      numero_bon: 'OND-VT-001',
      montant_total: 85 * 2800,
      reste_a_payer: 0,
    });
    expect(first.modifie_le).toBe(first.cree_le);
    expect((await countByModule()).comptes).toEqual(Object.fromEntries(MODULES.map((m) => [m.id, 3])));
    expect((await readTombstones()).tombstones).toEqual([]);
  });

  test('an edited example is neither recreated nor erased', async () => {
    await generateExamples('awa');
    const edited = await upsert('etangs_bassins', { id: 'ex-module2-2', est_exemple: false, designation: 'Mon étang' }, 'awa');
    expect(edited.ok).toBe(true);
    await (await getDb()).delete('etangs_bassins', 'ex-module2-1');

    expect((await generateExamples('awa')).nb).toBe(1);
    expect(await eraseExamples('kevin')).toEqual({ ok: true, message: '14 exemples supprimés (vos fiches réelles sont préservées).', nb: 14 });
    const left = (await readTable('etangs_bassins')).enregistrements;
    expect(left.map((r) => [r.id, r.designation, r.version_enregistrement])).toEqual([['ex-module2-2', 'Mon étang', 2]]);
    expect((await generateExamples('awa')).nb).toBe(14);
  });
});

describe('eraseExamples', () => {
  test('deletes only records flagged exactly true, leaves no markers and journals the count', async () => {
    await generateExamples('awa');
    await upsert('caisse_piscicole', { id: 'reel' }, 'awa');
    await (await getDb()).put('caisse_piscicole', { id: 'texte', est_exemple: 'true' });
    expect((await eraseExamples('awa')).nb).toBe(15);
    expect((await readTable('caisse_piscicole')).enregistrements.map((r) => r.id).sort()).toEqual(['reel', 'texte']);
    expect((await readTombstones()).tombstones).toEqual([]);
    expect((await actions()).at(-1)).toBe('EFFACEMENT_EXEMPLES tous_modules nb=15');
  });

  test('with no example the count is 0 and the entry is still written', async () => {
    expect((await eraseExamples('awa')).nb).toBe(0);
    expect(await actions()).toEqual(['EFFACEMENT_EXEMPLES tous_modules nb=0']);
  });
});
