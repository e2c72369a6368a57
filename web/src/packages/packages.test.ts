import { freshDatabase } from '../core/dbTestUtil';
import { IDBFactory } from 'fake-indexeddb';
import { closeDb, getDb, MODULE_TABLES, TABLES } from '../core/db';
import { generateExamples } from '../core/examples';
import type { EntreeJournal } from '../core/journal';
import { deleteGroup, readTable, upsert } from '../core/records';
import { readTombstones } from '../core/tombstones';
import { exportPackage, readPackage, textePaquet } from './export';
import { importPackage, importPackageText, MESSAGE_PAQUET_INVALIDE } from './import';
import { addConflicts, conflitsEnAttente, clearConflicts } from '../merge/pendingConflicts';
import { dumpDatabase, fakeSaveBridge, injecterPanne, type Panne } from './testUtil';

async function journal(): Promise<string[]> {
  const all = (await (await getDb()).getAllFromIndex(TABLES.journal, 'horodatage')) as EntreeJournal[];
  return all.map((e) => `${e.action} ${e.cible} ${e.details} ${e.utilisateur}`);
}

const ids = async (t: string) => (await readTable(t)).enregistrements.map((r) => r.id);
const fiche = async (t: string, id: string) => (await readTable(t)).enregistrements.find((r) => r.id === id);
const messageSync = (a: number, r: number, s: number, c: number) =>
  `Synchronisation : ${a} ajouté(s), ${r} mis à jour, ${s} supprimé(s), ${c} conflit(s) à arbitrer.`;

/** The package this device would export now, as file text. */
async function paquet(): Promise<string> {
  return textePaquet(await readPackage(Date.now(), 'Appareil test'));
}

/** A device of its own: switching to it makes its database the current one. */
function appareil(): { activer(): Promise<void> } {
  const base = new IDBFactory();
  return {
    async activer() {
      await closeDb();
      globalThis.indexedDB = base;
    },
  };
}

/** Runs `f` on a second, separate device (a fresh database), then comes back to an empty first one. */
async function surUnAutreAppareil<T>(f: () => Promise<T>): Promise<T> {
  await freshDatabase();
  const r = await f();
  await freshDatabase();
  return r;
}

beforeEach(async () => {
  await freshDatabase();
  clearConflicts();
  delete window.veldraHote;
});

describe('export', () => {
  test('members in order, training records left out, tombstones kept, two-space JSON, saved with its message', async () => {
    await generateExamples('awa');
    await upsert('caisse_piscicole', { libelle_operation: 'Exercice' }, 'awa', true);
    await deleteGroup('etangs_bassins', ['ex-module2-1', 'fantome'], 'awa');
    const { fichiers } = fakeSaveBridge();

    const r = await exportPackage();
    expect(fichiers).toHaveLength(1);
    const { nomFichier, texte, ouvrirApres } = fichiers[0];
    expect(r).toEqual({
      ok: true,
      message: `Paquet de synchronisation exporté (incluant 2 suppression(s)). Fichier enregistré dans : /home/awa/Documents/VELDRA Ondivo/${nomFichier}`,
    });
    expect(nomFichier).toMatch(/^sync-ond-\d{13}\.json$/);
    expect(ouvrirApres).toBe(false);
    const p = JSON.parse(texte);
    expect(texte).toBe(JSON.stringify(p, null, 2));
    expect(Object.keys(p)).toEqual(['version_format', 'appareil_emetteur', 'genere_le', 'tables', 'tombstones']);
    expect(p.version_format).toBe(1);
    expect(p.appareil_emetteur).toMatch(/^Appareil maître OND-[0-9A-F]{6}$/);
    expect(p.genere_le).toMatch(/^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z$/);
    expect(Object.keys(p.tables)).toEqual(MODULE_TABLES);
    expect(p.tables.caisse_piscicole.map((f: { id: string }) => f.id)).toEqual(['ex-module5-1', 'ex-module5-2', 'ex-module5-3']);
    expect(p.tables.etangs_bassins.map((f: { id: string }) => f.id)).toEqual(['ex-module2-2', 'ex-module2-3']);
    expect(JSON.stringify(p.tables.ventes_piscicoles)).toBe(JSON.stringify((await readTable('ventes_piscicoles')).enregistrements));
    expect(p.tombstones.map((t: { id: string }) => t.id)).toEqual(['ex-module2-1', 'fantome']);
    // the label stays the same from one export to the next
    await exportPackage();
    expect(JSON.parse(fichiers[1].texte).appareil_emetteur).toBe(p.appareil_emetteur);
  });

  test('a refused save gives the save message alone', async () => {
    fakeSaveBridge('Accès refusé');
    expect(await exportPackage()).toEqual({ ok: false, message: "Échec d'enregistrement Windows : Accès refusé" });
  });
});

describe('import', () => {
  test('a package exported by the same device changes nothing', async () => {
    await generateExamples('awa');
    await deleteGroup('etangs_bassins', ['ex-module2-1'], 'awa');
    const avant = await dumpDatabase();
    expect(await importPackageText(await paquet(), 'awa')).toEqual({
      ok: true,
      message: messageSync(0, 0, 0, 0),
      ajoutes: 0,
      remplaces: 0,
      supprimes: 0,
      conflits: 0,
    });
    expect(await dumpDatabase()).toBe(avant);
    expect(conflitsEnAttente()).toEqual([]);
  });

  test('two devices: new records added, newer replace, older ignored, deletions first, one conflict', async () => {
    const a = appareil();
    const b = appareil();
    await a.activer();
    await generateExamples('awa');
    const initial = await paquet();
    await b.activer();
    expect((await importPackageText(initial, 'kevin')).message).toBe(messageSync(15, 0, 0, 0));
    // device B: its own sale, a newer pond, an older stock item, a deletion, and a parallel edit
    await upsert('ventes_piscicoles', { id: 'vb', nom_client: 'Papa Jo' }, 'kevin');
    await upsert('etangs_bassins', { id: 'ex-module2-2', designation: 'Étang B (v2)' }, 'kevin');
    await upsert('etangs_bassins', { id: 'ex-module2-2', designation: 'Étang B (v3)' }, 'kevin');
    await deleteGroup('caisse_piscicole', ['ex-module5-1'], 'kevin');
    await upsert('ventes_piscicoles', { id: 'ex-module1-2', prix_unitaire: 2700 }, 'kevin');
    const texteB = await paquet();
    // device A meanwhile
    await a.activer();
    await upsert('etangs_bassins', { id: 'ex-module2-2', designation: 'Étang A (v2)' }, 'awa');
    await upsert('stocks_piscicoles', { id: 'ex-module3-1', designation: 'A v2' }, 'awa');
    await upsert('ventes_piscicoles', { id: 'ex-module1-2', prix_unitaire: 2600 }, 'awa');
    await upsert('clients_partenaires', { id: 'c-formation', nom_complet: 'Exercice' }, 'awa', true);
    const enAttente = { table: 't', id: 'deja', local: {}, distant: {}, source: 'wifi' as const };
    addConflicts([enAttente]);
    const journalAvant = await journal();

    const r = await importPackage(new Blob([texteB]), 'awa');
    expect(r).toEqual({ ok: true, message: messageSync(1, 1, 1, 1), ajoutes: 1, remplaces: 1, supprimes: 1, conflits: 1 });
    expect(await ids('ventes_piscicoles')).toContain('vb');
    expect((await fiche('etangs_bassins', 'ex-module2-2'))?.designation).toBe('Étang B (v3)');
    expect((await fiche('stocks_piscicoles', 'ex-module3-1'))?.designation).toBe('A v2');
    expect(await ids('caisse_piscicole')).toEqual(['ex-module5-2', 'ex-module5-3']);
    expect((await fiche('clients_partenaires', 'c-formation'))?.est_formation).toBe(true);
    expect((await fiche('ventes_piscicoles', 'ex-module1-2'))?.prix_unitaire).toBe(2600);
    // no journal entry for merged records; one for the deletion
    expect(await journal()).toEqual([...journalAvant, 'SYNC_TOMBSTONES sync_locale nb=1 awa']);
    expect((await readTombstones()).tombstones.map((t) => `${t.table}:${t.id}:${t.deleted_by}`)).toEqual(['caisse_piscicole:ex-module5-1:kevin']);
    const conflits = conflitsEnAttente();
    expect(conflits).toHaveLength(2);
    expect(conflits[0]).toBe(enAttente);
    expect(conflits[1]).toMatchObject({
      table: 'ventes_piscicoles',
      id: 'ex-module1-2',
      source: 'paquet',
      local: { prix_unitaire: 2600, version_enregistrement: 2 },
      distant: { prix_unitaire: 2700, version_enregistrement: 2 },
    });
  });

  test('bad elements are skipped, unknown tables ignored, a missing table untouched', async () => {
    await generateExamples('awa');
    const avantEtangs = JSON.stringify((await readTable('etangs_bassins')).enregistrements);
    const texte = JSON.stringify({
      tables: {
        ventes_piscicoles: [null, 3, 'x', [], { nom: 'sans id' }, { id: 7 }, { id: '' }, { id: 'ok-1', nom_client: 'Bon' }],
        comptes: [{ id: 'pirate', role: 'proprietaire' }],
        caisse_piscicole: 'pas un tableau',
      },
      tombstones: [null, { table: 'caisse_piscicole' }, { id: 'ex-module5-1' }, { table: 'comptes', id: 'c1' }, { table: 'caisse_piscicole', id: 'ex-module5-2' }],
    });
    const r = await importPackageText(texte, '');
    expect(r).toMatchObject({ ok: true, ajoutes: 1, supprimes: 1 });
    expect(await ids('ventes_piscicoles')).toEqual(['ex-module1-1', 'ex-module1-2', 'ex-module1-3', 'ok-1']);
    expect(await ids('caisse_piscicole')).toEqual(['ex-module5-1', 'ex-module5-3']);
    expect(JSON.stringify((await readTable('etangs_bassins')).enregistrements)).toBe(avantEtangs);
    expect(await (await getDb()).getAll(TABLES.comptes)).toEqual([]);
    expect((await readTombstones()).tombstones.map((t) => `${t.table}:${t.id}`)).toEqual(['comptes:c1', 'caisse_piscicole:ex-module5-2']);
    expect((await journal()).at(-1)).toBe('SYNC_TOMBSTONES sync_locale nb=1 proprietaire');
  });

  test('a record this device deleted but the package still holds comes back; its tombstone stays', async () => {
    await generateExamples('awa');
    const texte = await paquet();
    await deleteGroup('ventes_piscicoles', ['ex-module1-1'], 'awa');
    const sansMarqueurs = JSON.stringify({ ...JSON.parse(texte), tombstones: [] });
    expect((await importPackageText(sansMarqueurs, 'awa')).message).toBe(messageSync(1, 0, 0, 0));
    expect(await ids('ventes_piscicoles')).toContain('ex-module1-1');
    expect((await readTombstones()).tombstones.map((t) => t.id)).toEqual(['ex-module1-1']);
  });

  test.each<[string, string | null, [number, Panne] | null]>([
    ['unreadable JSON', '{"tables": {', null],
    ['JSON that is not an object', '[1,2,3]', null],
    ['a storage failure half-way (put refused)', null, [3, 'put refusé']],
    ['a storage failure half-way (transaction aborted)', null, [3, 'transaction interrompue']],
  ])('%s: "Fichier de synchronisation invalide." and nothing written', async (_n, texte, panne) => {
    const autre = await surUnAutreAppareil(async () => {
      await generateExamples('kevin');
      await upsert('caisse_piscicole', { id: 'ex-module5-1', libelle_operation: 'v2' }, 'kevin');
      await deleteGroup('ventes_piscicoles', ['ex-module1-3'], 'kevin');
      return paquet();
    });
    await upsert('ventes_piscicoles', { id: 'ex-module1-3', nom_client: 'Ici' }, 'awa');
    await readTable('ventes_piscicoles'); // the cache must not show a write that did not happen
    const avant = await dumpDatabase();
    const retablir = panne ? injecterPanne(...panne) : () => undefined;
    let r;
    try {
      r = await importPackageText(texte ?? autre, 'awa');
    } finally {
      retablir();
    }
    expect(r).toEqual({ ok: false, message: MESSAGE_PAQUET_INVALIDE, ajoutes: 0, remplaces: 0, supprimes: 0, conflits: 0 });
    expect(await dumpDatabase()).toBe(avant);
    expect(await ids('ventes_piscicoles')).toEqual(['ex-module1-3']);
    expect(conflitsEnAttente()).toEqual([]);
  });

  test('without a file nothing happens', async () => {
    expect(await importPackage(null, 'awa')).toMatchObject({ ok: true, message: '' });
  });
});
