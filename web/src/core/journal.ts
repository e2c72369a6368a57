// The audit journal: append-only entries chained by SHA-256.
//
// Ordering. The journal is read in the order of its `horodatage` index, ties
// broken by the random `id`. Two entries written within the same millisecond
// would therefore come back in random order and break the chain. Append avoids
// ties altogether: every new `horodatage` is strictly later than the last
// entry's, taking the last one plus 1 ms when the clock has not moved on (or
// went backwards). Verify simply reads the index order. The hash input is the
// stored `horodatage` like any other field, so nothing about the hash changes.

import { sha256HexSync, uuidV4 } from '../platform/crypto';
import { TABLES, errorText, getDb, inWriteTx, nowIso, type Db, type WriteTx } from './db';

/** The action codes written by this application. */
export type ActionJournal =
  | 'CREATION'
  | 'MODIFICATION'
  | 'SUPPRESSION_GROUPEE'
  | 'SYNC_TOMBSTONES'
  | 'GENERATION_EXEMPLES'
  | 'EFFACEMENT_EXEMPLES'
  | 'RESTAURATION_SAUVEGARDE'
  | 'CONFLIT_RESOLU_LOCAL'
  | 'CONFLIT_RESOLU_DISTANT'
  | 'INITIALISATION'
  | 'MAJ_PARAMETRES'
  | 'DEMARRAGE_WIFI_LOCAL'
  | 'ARRET_WIFI_LOCAL'
  | 'AJOUT_COLLABORATEUR'
  | 'REVOCATION_COLLAB'
  | 'REACTIVATION_COLLAB'
  | 'REVOCATION_APPAREIL_WIFI'
  | 'INVITATION_VALIDEE';

/** One stored journal entry, fields in their written order. */
export interface EntreeJournal {
  id: string;
  horodatage: string;
  utilisateur: string;
  action: string;
  cible: string;
  details: string;
  hash_precedent: string;
  hash_courant: string;
}

/** Previous digest of the first entry. */
export const HASH_INITIAL = '0'.repeat(64);

/** The hashed text: the six fields joined by "|", no escaping. */
export function texteHache(e: Pick<EntreeJournal, 'hash_precedent' | 'horodatage' | 'utilisateur' | 'action' | 'cible' | 'details'>): string {
  return [e.hash_precedent, e.horodatage, e.utilisateur, e.action, e.cible, e.details].join('|');
}

/** The digest an entry should carry. */
export function hashEntree(e: Parameters<typeof texteHache>[0]): string {
  return sha256HexSync(texteHache(e));
}

/** What a caller asks to write; the chain fields are filled in here. */
export interface DemandeEntree {
  utilisateur: string;
  action: ActionJournal | string;
  cible: string;
  details: string;
}

/** The entry that follows `precedente` (none: the first of the journal), stamped strictly later than it. */
function entreeSuivante(precedente: EntreeJournal | undefined, d: DemandeEntree, maintenantMs: number): EntreeJournal {
  let ms = maintenantMs;
  if (precedente) {
    const t = Date.parse(precedente.horodatage);
    if (Number.isFinite(t) && t >= ms) ms = t + 1;
  }
  const partiel = {
    hash_precedent: precedente && typeof precedente.hash_courant === 'string' ? precedente.hash_courant : HASH_INITIAL,
    horodatage: nowIso(ms),
    utilisateur: String(d.utilisateur),
    action: String(d.action),
    cible: String(d.cible),
    details: String(d.details),
  };
  return {
    id: uuidV4(),
    horodatage: partiel.horodatage,
    utilisateur: partiel.utilisateur,
    action: partiel.action,
    cible: partiel.cible,
    details: partiel.details,
    hash_precedent: partiel.hash_precedent,
    hash_courant: hashEntree(partiel),
  };
}

/**
 * Appends entries, in order, inside the caller's read-write transaction (which
 * must span the journal table), so they commit or roll back with the caller's
 * writes. The last stored entry is read once and the additions are issued
 * together: a batch of rows costs one round trip, not one per entry. Rejects
 * when the transaction fails; the caller's result record reports it.
 */
export async function appendManyInTx(tx: WriteTx, demandes: readonly DemandeEntree[], maintenantMs?: number): Promise<EntreeJournal[]> {
  const store = tx.objectStore(TABLES.journal);
  const cursor = await store.index('horodatage').openCursor(null, 'prev');
  let precedente = cursor?.value as EntreeJournal | undefined;
  const entrees = demandes.map((d) => (precedente = entreeSuivante(precedente, d, maintenantMs ?? Date.now())));
  await Promise.all(entrees.map((e) => store.add(e)));
  return entrees;
}

/** Appends one entry inside the caller's read-write transaction (see appendManyInTx). */
export async function appendInTx(
  tx: WriteTx,
  utilisateur: string,
  action: ActionJournal | string,
  cible: string,
  details: string,
  maintenantMs?: number,
): Promise<EntreeJournal> {
  const [entree] = await appendManyInTx(tx, [{ utilisateur, action, cible, details }], maintenantMs);
  return entree;
}

/** Result of a stand-alone append. */
export type ResultatAjout = { ok: true; message: string; entree: EntreeJournal } | { ok: false; message: string };

/** Appends one entry in its own transaction (settings, team, Wi-Fi and other events). */
export async function append(
  utilisateur: string,
  action: ActionJournal | string,
  cible: string,
  details: string,
): Promise<ResultatAjout> {
  try {
    const db = await getDb();
    const entree = await inWriteTx(db, [TABLES.journal], (tx) => appendInTx(tx, utilisateur, action, cible, details));
    return { ok: true, message: '', entree };
  } catch (e) {
    return { ok: false, message: "Écriture du journal d'audit impossible : " + errorText(e) };
  }
}

/** Result of a verification pass. */
export interface ResultatVerificationJournal {
  ok: boolean;
  message: string;
  intact: boolean;
  total: number;
  /** Position (from 0, in journal order) of the first bad entry, when not intact. */
  anomalieIndex?: number;
}

/**
 * Checks the chain over entries already in journal order. The index order is
 * the order of writing because Append never repeats a `horodatage` (see top).
 */
export function checkEntries(entrees: readonly EntreeJournal[]): { intact: boolean; total: number; anomalieIndex?: number } {
  let attendu = HASH_INITIAL;
  for (let i = 0; i < entrees.length; i++) {
    const e = entrees[i];
    if (e.hash_precedent !== attendu || hashEntree(e) !== e.hash_courant) {
      return { intact: false, total: entrees.length, anomalieIndex: i };
    }
    attendu = e.hash_courant;
  }
  return { intact: true, total: entrees.length };
}

async function readAll(db: Db): Promise<EntreeJournal[]> {
  return (await db.getAllFromIndex(TABLES.journal, 'horodatage')) as EntreeJournal[];
}

/** Reads the whole journal in order and checks every link of the chain. */
export async function verify(): Promise<ResultatVerificationJournal> {
  try {
    const r = checkEntries(await readAll(await getDb()));
    return { ok: true, message: '', ...r };
  } catch (e) {
    return { ok: false, message: "Lecture du journal d'audit impossible : " + errorText(e), intact: false, total: 0 };
  }
}

/** The `n` most recent entries, newest first. */
export async function latest(n: number = 80): Promise<{ ok: boolean; message: string; entrees: EntreeJournal[] }> {
  try {
    const db = await getDb();
    const out: EntreeJournal[] = [];
    let c = await db.transaction(TABLES.journal).store.index('horodatage').openCursor(null, 'prev');
    while (c && out.length < n) {
      out.push(c.value as EntreeJournal);
      c = await c.continue();
    }
    return { ok: true, message: '', entrees: out };
  } catch (e) {
    return { ok: false, message: "Lecture du journal d'audit impossible : " + errorText(e), entrees: [] };
  }
}
