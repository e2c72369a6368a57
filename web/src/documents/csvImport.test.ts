import { exemplesCalcules, MODULE1, type Valeurs } from '../core/catalogue';
import { getDb, TABLES } from '../core/db';
import { freshDatabase } from '../core/dbTestUtil';
import { verify, type EntreeJournal } from '../core/journal';
import { readTable } from '../core/records';
import { contenuCsv } from './csvExport';
import { ecrivainParFiche, importCsvFile, MESSAGE_CSV_ILLISIBLE, MESSAGE_CSV_VIDE, MESSAGE_IMPORT_REFUSE, type EcrivainLot } from './csvImport';
import { ecrivainLocal } from '../core/batchWrite';

const T = MODULE1.table;
const LE_28 = new Date(2026, 10, 28, 10, 0, 0);
const fichier = (contenu: string | Uint8Array) => new Blob([contenu as BlobPart]);

async function importFile(contenu: string | Uint8Array, extra: Partial<Parameters<typeof importCsvFile>[0]> = {}) {
  return importCsvFile({ module: MODULE1, fichier: fichier(contenu), peutEcrire: true, ecrire: ecrivainLocal(T, 'awa', false), maintenant: () => LE_28, ...extra });
}

async function stockes(): Promise<Valeurs[]> {
  const r = await readTable(T);
  return r.enregistrements;
}

async function journal(): Promise<EntreeJournal[]> {
  return (await (await getDb()).getAllFromIndex(TABLES.journal, 'horodatage')) as EntreeJournal[];
}

beforeEach(freshDatabase);

describe('CSV import', () => {
  it('a header of keys fills those fields, computes the totals, dates today, leaves the rest absent and names it', async () => {
    const r = await importFile('numero_bon;quantite;prix_unitaire\nB-1;12;2 500\n');
    expect(r).toEqual({
      ok: true,
      message:
        '1 ligne(s) importée(s) depuis le fichier CSV. Colonnes absentes du fichier : « Date pêche / vente », « Date enlèvement », « Client / Mareyeuse », ' +
        '« Espèce & présentation », « Unité facturée », « Montant reçu », « Paiement », « État vente », « N° étang/bassin, poids moyen (g) & glace ».',
      nb: 1,
    });
    const [f] = await stockes();
    expect(f).toMatchObject({
      numero_bon: 'B-1',
      quantite: 12,
      prix_unitaire: 2500,
      montant_total: 30000,
      reste_a_payer: 30000,
      date_vente: '28/11/2026',
      date_livraison: '28/11/2026',
      est_exemple: false,
      est_formation: false,
      version_enregistrement: 1,
    });
    expect('nom_client' in f).toBe(false);
    expect('statut' in f).toBe(false);
  });

  it.each([
    ['comma file, labels in any case', 'N° BON RÉCOLTE,Poids (kg) / Qté\nB-2,7\n', { numero_bon: 'B-2', quantite: 7 }],
    ['decimal comma and spaces in a ";" file', 'numero_bon;prix_unitaire\nB-3;1 250,5\n', { prix_unitaire: 1250.5 }],
    ['an empty amount is 0', 'numero_bon;prix_unitaire;montant_verse\nB-4;;abc\n', { prix_unitaire: 0, montant_verse: 0 }],
    ['a computed column is recomputed', 'quantite;prix_unitaire;montant_total\n2;10;999999\n', { montant_total: 20 }],
    ['unknown columns ignored, short lines fill what they have', 'inconnu;numero_bon;nom_client\nx;B-5\n', { numero_bon: 'B-5' }],
    ['an empty number gets a generated one', 'numero_bon;nom_client\n;Awa\n', { nom_client: 'Awa' }],
    ['the protecting apostrophe is removed', "numero_bon;nom_client\nB-6;'=1+1\n", { nom_client: '=1+1' }],
    ['trailing empty cells beyond the header are harmless', 'numero_bon;nom_client\nB-7;Awa;;\n', { nom_client: 'Awa' }],
  ])('%s', async (_, contenu, attendu) => {
    const r = await importFile(contenu);
    expect(r.ok).toBe(true);
    const [f] = await stockes();
    expect(f).toMatchObject(attendu);
    expect(String(f.numero_bon)).toMatch(/^(B-\d|OND-VT-\d{4})$/);
  });

  it.each([
    ['a header line only', '\uFEFFnumero_bon;quantite\r\n', MESSAGE_CSV_VIDE],
    ['an empty file', '', MESSAGE_CSV_VIDE],
    ['blank lines only after the header', 'numero_bon\n\n  \n', MESSAGE_CSV_VIDE],
    ['an unterminated quote', 'numero_bon;nom_client\nB-1;"Awa\nB-2;Bintou\n', MESSAGE_CSV_ILLISIBLE],
    ['a line with more filled cells than the header', 'numero_bon;nom_client\nB-1;Awa\nB-2;Bintou;Brazzaville\n', MESSAGE_CSV_ILLISIBLE],
    ['bytes that are not UTF-8', new Uint8Array([0x6e, 0x6f, 0x6d, 0x0a, 0xc9, 0x74, 0x61, 0x6e, 0x67, 0x0a]), MESSAGE_CSV_ILLISIBLE],
  ])('%s: its message, nothing saved', async (_, contenu, message) => {
    const r = await importFile(contenu);
    expect(r).toEqual({ ok: false, message, nb: 0 });
    expect(await stockes()).toHaveLength(0);
  });

  it('a file that cannot be read', async () => {
    const casse = { arrayBuffer: () => Promise.reject(new Error('NotReadableError')) } as unknown as Blob;
    const r = await importCsvFile({ module: MODULE1, fichier: casse, peutEcrire: true, ecrire: ecrivainLocal(T, 'awa', false) });
    expect(r.message).toBe(MESSAGE_CSV_ILLISIBLE);
  });

  it('a reader role is refused before anything is read', async () => {
    const write = vi.fn<EcrivainLot>();
    const r = await importFile('numero_bon\nB-1\n', { peutEcrire: false, ecrire: write });
    expect(r).toEqual({ ok: false, message: MESSAGE_IMPORT_REFUSE, nb: 0 });
    expect(write).not.toHaveBeenCalled();
  });

  it('export then import gives back the same texts: ";", line breaks, quotes, formulas, phone numbers', async () => {
    const source: Valeurs[] = exemplesCalcules(MODULE1).map((e, i) => ({
      ...e,
      observations: ['Étang E1 ; glace\r\n2e ligne "ok"', '=SOMME(A1)', "'@x"][i],
      nom_client: ['+242 06 123 4567', '-Awa', 'Ferme'][i],
    }));
    const r = await importFile(contenuCsv(MODULE1, source));
    expect(r).toEqual({ ok: true, nb: 3, message: '3 ligne(s) importée(s) depuis le fichier CSV.' });
    const relus = (await stockes()).sort((a, b) => String(a.numero_bon).localeCompare(String(b.numero_bon)));
    for (let i = 0; i < 3; i++) {
      for (const c of MODULE1.champs) expect([c.cle, relus[i][c.cle]]).toEqual([c.cle, source[i][c.cle]]);
    }
  });

  it('writes in batches: one entry per row in an intact chain, progress after each batch', async () => {
    const lignes = Array.from({ length: 25 }, (_, i) => `B-${i};${i}`);
    const progres: [number, number][] = [];
    const r = await importFile(['numero_bon;quantite', ...lignes].join('\r\n'), { tailleLot: 10, onProgression: (a, b) => progres.push([a, b]) });
    expect(r.nb).toBe(25);
    expect(progres).toEqual([
      [10, 25],
      [20, 25],
      [25, 25],
    ]);
    const j = await journal();
    expect(j).toHaveLength(25);
    expect(j.every((e) => e.action === 'CREATION' && e.details === 'version=1' && e.utilisateur === 'awa')).toBe(true);
    expect(new Set(j.map((e) => e.cible)).size).toBe(25);
    expect(await verify()).toMatchObject({ ok: true, intact: true, total: 25 });
  });

  it('training mode: training records, no journal entries', async () => {
    await importFile('numero_bon\nB-1\nB-2\n', { ecrire: ecrivainLocal(T, 'awa', true) });
    expect((await stockes()).every((f) => f.est_formation === true)).toBe(true);
    expect(await journal()).toHaveLength(0);
  });

  it('a failing batch stops the import; the batches before it stay saved and counted', async () => {
    const local = ecrivainLocal(T, 'awa', false);
    let appels = 0;
    const write: EcrivainLot = async (lot) => (++appels === 3 ? { ok: false, nb: 0, message: 'Enregistrement impossible : quota dépassé' } : local(lot));
    const lignes = Array.from({ length: 30 }, (_, i) => `B-${i}`);
    const r = await importFile(['numero_bon', ...lignes].join('\n'), { tailleLot: 10, ecrire: write });
    expect(r.ok).toBe(false);
    expect(r.nb).toBe(20);
    expect(r.message).toMatch(/^20 ligne\(s\) importée\(s\) depuis le fichier CSV\. Colonnes absentes du fichier : « Date pêche \/ vente », .* Enregistrement impossible : quota dépassé$/);
    expect(await stockes()).toHaveLength(20);
    expect(await verify()).toMatchObject({ intact: true, total: 20 });
  });

  it('a batch that fails inside its transaction leaves none of its rows', async () => {
    const write = ecrivainLocal(T, 'awa', false);
    // a value IndexedDB cannot store aborts the whole batch
    const r = await write([{ numero_bon: 'ok' }, { numero_bon: 'ko', f: () => 1 }]);
    expect(r.ok).toBe(false);
    expect(r.message).toMatch(/^Enregistrement impossible : /);
    expect(await stockes()).toHaveLength(0);
    expect(await journal()).toHaveLength(0);
  });

  it('50 000 rows are read and handed over in batches', async () => {
    const lignes = Array.from({ length: 50_000 }, (_, i) => `B-${i};${i % 100};"Obs ""${i}"" ; fin"`);
    let recus = 0;
    let derniere: Valeurs = {};
    const r = await importFile(['numero_bon;quantite;observations', ...lignes].join('\r\n'), {
      ecrire: async (lot) => {
        recus += lot.length;
        derniere = lot[lot.length - 1];
        return { ok: true, nb: lot.length, message: '' };
      },
    });
    expect(r).toMatchObject({ ok: true, nb: 50_000 });
    expect(r.message).toMatch(/^50000 ligne\(s\) importée\(s\) depuis le fichier CSV\. Colonnes absentes du fichier : /);
    expect(recus).toBe(50_000);
    expect(derniere).toMatchObject({ numero_bon: 'B-49999', quantite: 99, observations: 'Obs "49999" ; fin' });
  });
});

describe('rows written one by one', () => {
  it('counts the rows saved and goes on after a refusal', async () => {
    const vus: unknown[] = [];
    const write = ecrivainParFiche(async (v) => {
      vus.push(v.numero_bon);
      if (v.numero_bon === 'B-2') throw new Error('hors ligne');
      return { ok: v.numero_bon !== 'B-1' };
    });
    expect(await write([{ numero_bon: 'B-0' }, { numero_bon: 'B-1' }, { numero_bon: 'B-2' }, { numero_bon: 'B-3' }])).toEqual({ ok: true, nb: 2, message: '' });
    expect(vus).toEqual(['B-0', 'B-1', 'B-2', 'B-3']);
  });
});
