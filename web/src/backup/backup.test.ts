import { createCipheriv, createDecipheriv, pbkdf2Sync, randomBytes as nodeRandomBytes } from 'node:crypto';
import { freshDatabase } from '../core/dbTestUtil';
import { getDb, MODULE_TABLES, TABLES } from '../core/db';
import { generateExamples } from '../core/examples';
import type { EntreeJournal } from '../core/journal';
import { readTable, upsert } from '../core/records';
import { loadStructure, saveStructure, structureParDefaut } from '../core/identity';
import { readBackupContent } from './content';
import { chiffrerSauvegarde, dechiffrerSauvegarde } from './crypto';
import { exportBackup, prepareBackup } from './export';
import { enveloppeEnOctets, readEnvelope, type EnveloppeSauvegarde } from './file';
import { MESSAGE_SAUVEGARDE_INVALIDE, restoreBackup } from './restore';
import { MESSAGE_PHRASE_COURTE } from './passphrase';
import { dumpDatabase, fakeSaveBridge, injecterPanne, type Panne } from '../packages/testUtil';

const PHRASE = 'étang nord 2026';
// Most cases derive with few rounds; the interop cases use the real count.
const RAPIDE = { iterations: 1000 };

async function journal(): Promise<string[]> {
  const all = (await (await getDb()).getAllFromIndex(TABLES.journal, 'horodatage')) as EntreeJournal[];
  return all.map((e) => `${e.action} ${e.cible} ${e.details} ${e.utilisateur}`);
}

/** Examples, one training sale, a named organisation and an account. */
async function ferme(): Promise<void> {
  await generateExamples('awa');
  const r = await upsert('ventes_piscicoles', { numero_bon: 'OND-VT-900', nom_client: 'Maman Sophie' }, 'awa', true);
  expect(r.ok).toBe(true);
  await saveStructure({ ...structureParDefaut(), nomOrganisme: 'Ferme Bel Étang', villeSignature: 'Dolisie' }, 'awa');
  await (await getDb()).put(TABLES.comptes, { id: 'c1', identifiant: 'awa', role: 'proprietaire', actif: true });
}

async function toutesLesFiches(): Promise<string> {
  const out: Record<string, unknown> = {};
  for (const t of MODULE_TABLES) out[t] = (await readTable(t)).enregistrements;
  return JSON.stringify(out);
}

async function fichierSauvegarde(phrase = PHRASE, options = RAPIDE): Promise<string> {
  const r = await prepareBackup(phrase, Date.now(), options);
  if (!r.ok) throw new Error(r.message);
  return new TextDecoder().decode(r.octets);
}

beforeEach(async () => {
  await freshDatabase();
  delete window.veldraHote;
});

describe('backup file', () => {
  test.each([0, 1, 12, 16, 300])('the envelope with %i data bytes is JSON.stringify with two spaces', (n) => {
    const e: EnveloppeSauvegarde = {
      version: 1,
      algorithme: 'AES-256-GCM',
      kdf: 'PBKDF2-SHA-256',
      iterations: 600000,
      sel: Uint8Array.from({ length: 16 }, (_, i) => i * 17),
      iv: Uint8Array.from({ length: 12 }, (_, i) => 255 - i),
      donnees: Uint8Array.from({ length: n }, (_, i) => (i * 131) % 256),
    };
    const attendu = JSON.stringify({ ...e, sel: [...e.sel], iv: [...e.iv], donnees: [...e.donnees] }, null, 2);
    expect(new TextDecoder().decode(enveloppeEnOctets(e))).toBe(attendu);
  });

  test.each([
    ['not an object', [1, 2], false],
    ['a byte above 255', { sel: [256], iv: [1], donnees: [1] }, false],
    ['a fractional byte', { sel: [1.5], iv: [1], donnees: [1] }, false],
    ['a byte as text', { sel: ['1'], iv: [1], donnees: [1] }, false],
    ['no iv', { sel: [1], donnees: [1] }, false],
    ['negative rounds', { iterations: -5, sel: [1], iv: [1], donnees: [1] }, false],
    ['rounds as text', { iterations: '600000', sel: [1], iv: [1], donnees: [1] }, false],
    ['rounds absent', { sel: [1], iv: [2], donnees: [3] }, true],
    ['rounds zero', { iterations: 0, sel: [1], iv: [2], donnees: [3] }, true],
  ])('envelope %s', (_n, v, lisible) => {
    const e = readEnvelope(v);
    expect(e !== null).toBe(lisible);
    if (e) expect({ ...e, sel: [...e.sel], iv: [...e.iv], donnees: [...e.donnees] }).toEqual({ iterations: 600000, sel: [1], iv: [2], donnees: [3] });
  });
});

describe('encryption', () => {
  test('content round trip; two encryptions of the same content differ in salt, IV and data', async () => {
    const contenu = { a: 'Sœur Thérèse', n: [1, 2, 3] };
    const e1 = await chiffrerSauvegarde(contenu, PHRASE, RAPIDE);
    const e2 = await chiffrerSauvegarde(contenu, PHRASE, RAPIDE);
    expect([e1.sel.length, e1.iv.length, e1.donnees.length]).toEqual([16, 12, Buffer.byteLength(JSON.stringify(contenu)) + 16]);
    expect(Buffer.from(e1.sel).equals(Buffer.from(e2.sel))).toBe(false);
    expect(Buffer.from(e1.iv).equals(Buffer.from(e2.iv))).toBe(false);
    expect(Buffer.from(e1.donnees).equals(Buffer.from(e2.donnees))).toBe(false);
    expect(await dechiffrerSauvegarde(e1, PHRASE)).toEqual(contenu);
    await expect(dechiffrerSauvegarde(e1, PHRASE + '!')).rejects.toThrow();
  });

  test('a backup written by the application is decrypted by Node and holds the database', async () => {
    await ferme();
    const { fichiers } = fakeSaveBridge();
    const r = await exportBackup(PHRASE);
    expect(r).toEqual({
      ok: true,
      message: `Sauvegarde chiffrée AES-256-GCM créée. Fichier enregistré dans : /home/awa/Documents/VELDRA Ondivo/${fichiers[0].nomFichier}`,
      garderDialogue: false,
    });
    expect(fichiers[0].nomFichier).toMatch(/^ond-sauvegarde-\d{13}\.veldra\.json$/);
    expect(fichiers[0].ouvrirApres).toBe(false);

    const texte = fichiers[0].texte;
    const env = JSON.parse(texte);
    expect(Object.keys(env)).toEqual(['version', 'algorithme', 'kdf', 'iterations', 'sel', 'iv', 'donnees']);
    expect(env).toMatchObject({ version: 1, algorithme: 'AES-256-GCM', kdf: 'PBKDF2-SHA-256', iterations: 600000 });
    expect(texte).toBe(JSON.stringify(env, null, 2));

    const cle = pbkdf2Sync(Buffer.from(PHRASE, 'utf8'), Buffer.from(env.sel), 600000, 32, 'sha256');
    const donnees = Buffer.from(env.donnees);
    const d = createDecipheriv('aes-256-gcm', cle, Buffer.from(env.iv));
    d.setAuthTag(donnees.subarray(donnees.length - 16));
    const clair = Buffer.concat([d.update(donnees.subarray(0, donnees.length - 16)), d.final()]).toString('utf8');
    const contenu = JSON.parse(clair);
    expect(clair).toBe(JSON.stringify(contenu)); // compact
    expect(Object.keys(contenu)).toEqual(['application', 'exporte_le', 'structure', ...MODULE_TABLES]);
    expect(contenu.application).toBe('com.veldra.ondivo');
    expect(contenu.structure).toEqual((await loadStructure()).structure);
    const tables = Object.fromEntries(MODULE_TABLES.map((t) => [t, contenu[t]]));
    expect(JSON.stringify(tables)).toBe(await toutesLesFiches());
    expect(contenu.ventes_piscicoles.filter((f: { est_formation: boolean }) => f.est_formation)).toHaveLength(1);
  }, 30000);

  test('a backup written by Node is restored by the application', async () => {
    const fiche = { numero_bon: 'OND-VT-777', nom_client: 'Papa Jo', id: 'v-777', op_uuid: 'op-777', version_enregistrement: 4, cree_le: '2026-01-02T03:04:05.006Z', modifie_le: '2026-02-02T03:04:05.006Z', est_exemple: false, est_formation: false };
    const contenu = { application: 'com.veldra.ondivo', exporte_le: '2026-03-01T00:00:00.000Z', structure: { nomOrganisme: 'Ferme Kouilou' }, ventes_piscicoles: [fiche] };
    const sel = nodeRandomBytes(16);
    const iv = nodeRandomBytes(12);
    const c = createCipheriv('aes-256-gcm', pbkdf2Sync('phrase-node', sel, 600000, 32, 'sha256'), iv);
    const donnees = Buffer.concat([c.update(JSON.stringify(contenu), 'utf8'), c.final(), c.getAuthTag()]);
    const texte = JSON.stringify({ version: 1, algorithme: 'AES-256-GCM', kdf: 'PBKDF2-SHA-256', iterations: 600000, sel: [...sel], iv: [...iv], donnees: [...donnees] }, null, 2);

    const r = await restoreBackup(texte, 'phrase-node', 'awa');
    expect(r).toMatchObject({ ok: true, message: 'Sauvegarde restaurée : 1 module(s), 1 fiche(s).', tables: 1, lignes: 1 });
    expect(r.ok && r.structure).toEqual({ ...structureParDefaut(), nomOrganisme: 'Ferme Kouilou' });
    expect(JSON.stringify((await readTable('ventes_piscicoles')).enregistrements)).toBe(JSON.stringify([fiche]));
    expect((await loadStructure()).structure.nomOrganisme).toBe('Ferme Kouilou');
  }, 30000);
});

describe('export', () => {
  test('a passphrase of 5 characters is refused before any file work', async () => {
    const { fichiers } = fakeSaveBridge();
    expect(await exportBackup('abcde')).toEqual({ ok: false, message: MESSAGE_PHRASE_COURTE, garderDialogue: true });
    expect(await restoreBackup('pas du json', 'abcde', 'awa')).toEqual({ ok: false, message: MESSAGE_PHRASE_COURTE });
    expect(fichiers).toEqual([]);
    // six characters, one of them outside the basic plane, are enough
    expect((await exportBackup('🐟abcde', RAPIDE)).ok).toBe(true);
  });

  test('a refused save gives the save message alone and closes the dialog', async () => {
    fakeSaveBridge('Disque plein');
    expect(await exportBackup(PHRASE, RAPIDE)).toEqual({ ok: false, message: "Échec d'enregistrement Windows : Disque plein", garderDialogue: false });
  });

  test('without Web Crypto the dialog stays open with the reason', async () => {
    const { fichiers } = fakeSaveBridge();
    const subtle = Object.getOwnPropertyDescriptor(globalThis.crypto, 'subtle');
    Object.defineProperty(globalThis.crypto, 'subtle', { value: undefined, configurable: true });
    try {
      expect(await exportBackup(PHRASE, RAPIDE)).toEqual({
        ok: false,
        message: "Le chiffrement AES-256-GCM n'est pas disponible sur cet appareil.",
        garderDialogue: true,
      });
    } finally {
      if (subtle) Object.defineProperty(globalThis.crypto, 'subtle', subtle);
      else delete (globalThis.crypto as { subtle?: unknown }).subtle;
    }
    expect(fichiers).toEqual([]);
  });

  test('content: members in order, identity in use, records as stored in key order', async () => {
    await upsert('etangs_bassins', { id: 'b', code_bassin: 'B2' }, 'awa');
    await upsert('etangs_bassins', { id: 'a', code_bassin: 'A1' }, 'awa');
    const c = await readBackupContent(Date.UTC(2026, 10, 28, 9, 15, 2, 123));
    expect(Object.keys(c)).toEqual(['application', 'exporte_le', 'structure', ...MODULE_TABLES]);
    expect(c.exporte_le).toBe('2026-11-28T09:15:02.123Z');
    expect(c.structure).toEqual(structureParDefaut());
    expect((c.etangs_bassins as { id: string }[]).map((f) => f.id)).toEqual(['a', 'b']);
    expect(Object.keys((c.etangs_bassins as object[])[0])).toEqual(Object.keys((await readTable('etangs_bassins')).enregistrements[0]));
  });
});

describe('restore', () => {
  test('gives back every record and the identity; newer records go, accounts and journal stay', async () => {
    await ferme();
    const avant = await toutesLesFiches();
    const texte = await fichierSauvegarde();
    await upsert('caisse_piscicole', { libelle_operation: 'Achat filets' }, 'awa');
    await upsert('ventes_piscicoles', { id: 'ex-module1-1', nom_client: 'Changé' }, 'awa');
    await saveStructure({ ...structureParDefaut(), nomOrganisme: 'Autre nom' }, 'awa');
    const journalAvant = await journal();

    const r = await restoreBackup(texte, PHRASE, 'awa');
    expect(r).toMatchObject({ ok: true, message: 'Sauvegarde restaurée : 5 module(s), 16 fiche(s).', tables: 5, lignes: 16 });
    expect(r.ok && r.structure?.nomOrganisme).toBe('Ferme Bel Étang');
    expect(await toutesLesFiches()).toBe(avant);
    expect((await loadStructure()).structure).toMatchObject({ nomOrganisme: 'Ferme Bel Étang', villeSignature: 'Dolisie' });
    expect(await (await getDb()).getAll(TABLES.comptes)).toEqual([{ id: 'c1', identifiant: 'awa', role: 'proprietaire', actif: true }]);
    expect(await journal()).toEqual([...journalAvant, 'RESTAURATION_SAUVEGARDE base_locale tables=5;lignes=16 awa']);
  });

  test.each([
    ['an absent table keeps its records, an empty array empties its table', { ventes_piscicoles: [] }, { ventes_piscicoles: 0, etangs_bassins: 3 }, 'tables=1;lignes=0'],
    ['without a structure the identity stays', { etangs_bassins: [{ id: 'x' }] }, { ventes_piscicoles: 3, etangs_bassins: 1 }, 'tables=1;lignes=1'],
    ['a table that is no module table is ignored', { comptes: [{ id: 'pirate' }], autre: [1] }, { ventes_piscicoles: 3, etangs_bassins: 3 }, 'tables=0;lignes=0'],
  ])('%s', async (_n, tables, comptes, details) => {
    await generateExamples('awa');
    await saveStructure({ ...structureParDefaut(), nomOrganisme: 'Ferme Bel Étang' }, 'awa');
    const env = await chiffrerSauvegarde({ application: 'com.veldra.ondivo', exporte_le: 'x', ...tables }, PHRASE, RAPIDE);
    const r = await restoreBackup(new TextDecoder().decode(enveloppeEnOctets(env)), PHRASE, '');
    expect(r.ok).toBe(true);
    expect(r.ok && r.structure).toBeUndefined();
    for (const [t, n] of Object.entries(comptes)) expect((await readTable(t)).enregistrements, t).toHaveLength(n);
    expect((await loadStructure()).structure.nomOrganisme).toBe('Ferme Bel Étang');
    expect((await journal()).at(-1)).toBe(`RESTAURATION_SAUVEGARDE base_locale ${details} proprietaire`);
    expect(await (await getDb()).getAll(TABLES.comptes)).toEqual([]);
  });
});

describe('a failed restore leaves the database exactly as it was', () => {
  const alterer = (texte: string) => {
    const env = JSON.parse(texte);
    env.donnees[Math.floor(env.donnees.length / 2)] ^= 1;
    return JSON.stringify(env, null, 2);
  };
  const fichierAvecContenu = async (contenu: unknown) =>
    new TextDecoder().decode(enveloppeEnOctets(await chiffrerSauvegarde(contenu, PHRASE, RAPIDE)));
  const sauf = (t: string) => ({ ventes_piscicoles: [], etangs_bassins: [{ id: 'n1' }], [t]: 0 });

  test.each<[string, () => Promise<{ texte: string; phrase?: string; panne?: [number, Panne] }>]>([
    ['wrong passphrase', async () => ({ texte: await fichierSauvegarde(), phrase: 'une autre phrase' })],
    ['one altered byte of donnees', async () => ({ texte: alterer(await fichierSauvegarde()) })],
    ['not JSON', async () => ({ texte: (await fichierSauvegarde()).slice(0, 500) })],
    ['content that is not an object', async () => ({ texte: await fichierAvecContenu([1, 2]) })],
    ['a record without id in the last table', async () => ({ texte: await fichierAvecContenu({ ...sauf('x'), caisse_piscicole: [{ id: 'c' }, { libelle: 'sans id' }] }) })],
    ['a record with an empty id', async () => ({ texte: await fichierAvecContenu({ etangs_bassins: [{ id: '' }] }) })],
    ['a record that is not an object', async () => ({ texte: await fichierAvecContenu({ etangs_bassins: [{ id: 'a' }, 'b'] }) })],
    ['a storage failure half-way (put refused)', async () => ({ texte: await fichierSauvegarde(), panne: [9, 'put refusé'] })],
    ['a storage failure half-way (transaction aborted)', async () => ({ texte: await fichierSauvegarde(), panne: [9, 'transaction interrompue'] })],
  ])('%s', async (_n, prepare) => {
    await ferme();
    const { texte, phrase, panne } = await prepare();
    await upsert('caisse_piscicole', { libelle_operation: 'Après la sauvegarde' }, 'awa');
    await saveStructure({ ...structureParDefaut(), nomOrganisme: 'Nom changé' }, 'awa');
    const listeAvant = await toutesLesFiches(); // fills the table cache, which must stay right too
    const avant = await dumpDatabase();
    const retablir = panne ? injecterPanne(...panne) : () => undefined;
    let r;
    try {
      r = await restoreBackup(texte, phrase ?? PHRASE, 'awa');
    } finally {
      retablir();
    }
    expect(r).toEqual({ ok: false, message: MESSAGE_SAUVEGARDE_INVALIDE });
    expect(await dumpDatabase()).toBe(avant);
    expect(await toutesLesFiches()).toBe(listeAvant);
  });
});
