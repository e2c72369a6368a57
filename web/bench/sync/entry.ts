// Page-side half of the backup and package benchmarks: exposes timed runs on
// `window` for run.mjs. Every figure is in milliseconds unless named otherwise.

import { MODULES, rafraichirCalcules } from '../../src/core/catalogue';
import { closeDb, getDb, MODULE_TABLES } from '../../src/core/db';
import { bytesToBase64, textToBase64 } from '../../src/platform/base64';
import { pbkdf2Sha256, utf8 } from '../../src/platform/crypto';
import { readBackupContent } from '../../src/backup/content';
import { chiffrerSauvegarde, dechiffrerSauvegarde } from '../../src/backup/crypto';
import { enveloppeEnOctets, ITERATIONS_SAUVEGARDE, readEnvelope } from '../../src/backup/file';
import { restoreContent, restoreBackup } from '../../src/backup/restore';
import { readPackage, textePaquet } from '../../src/packages/export';
import { importPackageText } from '../../src/packages/import';
import { clearConflicts } from '../../src/merge/pendingConflicts';

const PHRASE = 'phrase de banc 2026';
type Figures = Record<string, number | string>;

const ms = (t0: number) => Math.round(performance.now() - t0);
const mo = (octets: number) => +(octets / 1e6).toFixed(1);

// Longest stretch the page could not answer: long tasks seen while `f` runs.
async function avecTachesLongues<T>(f: () => Promise<T>): Promise<[T, number]> {
  let plusLongue = 0;
  const obs = new PerformanceObserver((l) => {
    for (const e of l.getEntries()) plusLongue = Math.max(plusLongue, e.duration);
  });
  try {
    obs.observe({ type: 'longtask', buffered: false });
  } catch {
    // no long-task timing in this engine
  }
  const r = await f();
  await new Promise((res) => setTimeout(res, 50));
  obs.disconnect();
  return [r, Math.round(plusLongue)];
}

/** Writes `n` records spread over the five tables, in one transaction (the fixture, not measured). */
async function remplir(n: number): Promise<Figures> {
  await viderBase();
  const db = await getDb();
  const tx = db.transaction([...MODULE_TABLES], 'readwrite');
  const base = Date.parse('2026-01-01T00:00:00.000Z');
  for (let i = 0; i < n; i++) {
    const m = MODULES[i % MODULES.length];
    const ex = m.exemples[i % m.exemples.length];
    const t = new Date(base + i * 61_000).toISOString();
    void tx.objectStore(m.table).put({
      ...rafraichirCalcules(m, { ...ex, [m.colonnes[0]]: `${String(ex[m.colonnes[0]] ?? 'N')}-${i}` }),
      id: `bench-${String(i).padStart(6, '0')}`,
      op_uuid: `op-bench-${i}`,
      version_enregistrement: 1 + (i % 4),
      cree_le: t,
      modifie_le: t,
      est_exemple: false,
      est_formation: false,
    });
  }
  await tx.done;
  return { records: n };
}

async function viderBase(): Promise<void> {
  clearConflicts();
  const db = await getDb();
  const tx = db.transaction([...db.objectStoreNames], 'readwrite');
  for (const s of db.objectStoreNames) void tx.objectStore(s).clear();
  await tx.done;
  await closeDb();
}

async function kdf(): Promise<number> {
  const t0 = performance.now();
  await pbkdf2Sha256(utf8(PHRASE), new Uint8Array(16), ITERATIONS_SAUVEGARDE, 32);
  return ms(t0);
}

let fichierSauvegarde = '';
let fichierPaquet = '';

/** Backup export, phase by phase; the sum beyond the key derivation is what the owner waits for on top of it. */
async function exportSauvegarde(): Promise<Figures> {
  const derivation = await kdf();
  const t0 = performance.now();
  const contenu = await readBackupContent();
  const lecture = ms(t0);
  const t1 = performance.now();
  const env = await chiffrerSauvegarde(contenu, PHRASE);
  const chiffrement = ms(t1);
  const t2 = performance.now();
  const octets = enveloppeEnOctets(env);
  const b64 = bytesToBase64(octets);
  const ecriture = ms(t2);
  fichierSauvegarde = new TextDecoder().decode(octets);
  const total = lecture + chiffrement + ecriture;
  return {
    kdf: derivation,
    read: lecture,
    encryptWithKdf: chiffrement,
    fileAndBase64: ecriture,
    beyondKdf: total - derivation,
    contentMB: mo(env.donnees.length - 16),
    fileMB: mo(octets.length),
    base64MB: mo(b64.length),
  };
}

async function restauration(): Promise<Figures> {
  const derivation = await kdf();
  const [r, plusLongue] = await avecTachesLongues(async () => {
    const t0 = performance.now();
    const r = await restoreBackup(fichierSauvegarde, PHRASE, 'bench');
    return { ...r, duree: ms(t0) };
  });
  if (!r.ok) throw new Error(r.message);
  // the same steps one by one, to show where the time goes
  const t0 = performance.now();
  const env = readEnvelope(JSON.parse(fichierSauvegarde))!;
  const lectureFichier = ms(t0);
  const t1 = performance.now();
  const contenu = await dechiffrerSauvegarde(env, PHRASE);
  const dechiffrement = ms(t1);
  const t2 = performance.now();
  await restoreContent(contenu, 'bench');
  const ecriture = ms(t2);
  return {
    total: r.duree,
    kdf: derivation,
    beyondKdf: r.duree - derivation,
    records: r.lignes,
    longestTask: plusLongue,
    parseFile: lectureFichier,
    decryptWithKdf: dechiffrement,
    write: ecriture,
  };
}

async function exportPaquet(): Promise<Figures> {
  const t0 = performance.now();
  const p = await readPackage();
  const lecture = ms(t0);
  const t1 = performance.now();
  fichierPaquet = textePaquet(p);
  const b64 = textToBase64(fichierPaquet);
  return { total: lecture + ms(t1), read: lecture, textAndBase64: ms(t1), fileMB: mo(utf8(fichierPaquet).length), base64MB: mo(b64.length) };
}

async function importPaquet(): Promise<Figures> {
  const [r, plusLongue] = await avecTachesLongues(async () => {
    const t0 = performance.now();
    const r = await importPackageText(fichierPaquet, 'bench');
    return { ...r, duree: ms(t0) };
  });
  if (!r.ok) throw new Error(r.message);
  return { total: r.duree, added: r.ajoutes, replaced: r.remplaces, conflicts: r.conflits, longestTask: plusLongue };
}

/** Changes `n` records in place without a version change, so importing the package raises `n` conflicts. */
async function diverger(n: number): Promise<Figures> {
  const db = await getDb();
  const tx = db.transaction([...MODULE_TABLES], 'readwrite');
  for (let i = 0; i < n; i++) {
    const store = tx.objectStore(MODULES[i % MODULES.length].table);
    const id = `bench-${String(i).padStart(6, '0')}`;
    const r = (await store.get(id)) as Record<string, unknown>;
    await store.put({ ...r, observations: 'modifiée ici' });
  }
  await tx.done;
  return { changed: n };
}

(globalThis as unknown as { veldraBench: unknown }).veldraBench = {
  remplir,
  viderBase,
  exportSauvegarde,
  restauration,
  exportPaquet,
  importPaquet,
  diverger,
};
