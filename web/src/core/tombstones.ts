// Deletion markers ("tombstones") kept for synchronisation under the meta key
// "tombstones_sync": one per (table, id), oldest first, at most 2000.

import { errorText, getDb, inWriteTx, isModuleTable, MODULE_TABLES, nowIso, TABLES, type WriteTx } from './db';
import { appendInTx } from './journal';
import { fichesSupprimees } from './tableCache';

/** One deletion marker. */
export interface Tombstone {
  table: string;
  id: string;
  deleted_at: string;
  deleted_by: string;
}

/** Meta key of the list. */
export const CLE_TOMBSTONES = 'tombstones_sync';
/** Most markers kept; older ones drop off the front. */
export const MAX_TOMBSTONES = 2000;

const pairKey = (table: string, id: string) => `${table}\u0000${id}`;

function isTombstone(t: unknown): t is Tombstone {
  return !!t && typeof t === 'object' && typeof (t as Tombstone).table === 'string' && typeof (t as Tombstone).id === 'string';
}

/** A stored value as a tombstone list: anything that is not a list reads as empty; malformed entries are dropped. */
export function asTombstoneList(value: unknown): Tombstone[] {
  return Array.isArray(value) ? value.filter(isTombstone) : [];
}

/**
 * Merges `received` into `base`: a marker whose pair is already present
 * replaces that entry where it stands, any other is appended; then only the
 * last MAX_TOMBSTONES entries are kept. Neither input is modified.
 */
export function mergeTombstoneLists(base: readonly Tombstone[], received: readonly unknown[]): Tombstone[] {
  const out = base.slice();
  const at = new Map<string, number>();
  out.forEach((t, i) => at.set(pairKey(t.table, t.id), i));
  for (const t of received) {
    if (!isTombstone(t)) continue;
    const k = pairKey(t.table, t.id);
    const i = at.get(k);
    if (i === undefined) {
      at.set(k, out.length);
      out.push(t);
    } else {
      out[i] = t;
    }
  }
  return out.length > MAX_TOMBSTONES ? out.slice(out.length - MAX_TOMBSTONES) : out;
}

/** Reads the list inside a transaction that spans `meta`. */
export async function readTombstonesInTx(tx: WriteTx): Promise<Tombstone[]> {
  const row = (await tx.objectStore(TABLES.meta).get(CLE_TOMBSTONES)) as { valeur?: unknown } | undefined;
  return asTombstoneList(row?.valeur);
}

/** Writes the list inside a transaction that spans `meta`. */
export async function writeTombstonesInTx(tx: WriteTx, list: readonly Tombstone[]): Promise<void> {
  await tx.objectStore(TABLES.meta).put({ cle: CLE_TOMBSTONES, valeur: list });
}

/** Result of the list operations. */
export interface ResultatTombstones {
  ok: boolean;
  message: string;
  tombstones: Tombstone[];
}

/** The stored list (empty when absent or not a list). */
export async function readTombstones(): Promise<ResultatTombstones> {
  try {
    const db = await getDb();
    const row = (await db.get(TABLES.meta, CLE_TOMBSTONES)) as { valeur?: unknown } | undefined;
    return { ok: true, message: '', tombstones: asTombstoneList(row?.valeur) };
  } catch (e) {
    return { ok: false, message: 'Lecture des marqueurs de suppression impossible : ' + errorText(e), tombstones: [] };
  }
}

/** Merges received markers (whatever their table) into the stored list, stores and returns it. */
export async function mergeTombstones(received: unknown): Promise<ResultatTombstones> {
  try {
    const db = await getDb();
    const list = await inWriteTx(db, [TABLES.meta], async (tx) => {
      const merged = mergeTombstoneLists(await readTombstonesInTx(tx), Array.isArray(received) ? received : []);
      await writeTombstonesInTx(tx, merged);
      return merged;
    });
    return { ok: true, message: '', tombstones: list };
  } catch (e) {
    return { ok: false, message: 'Fusion des marqueurs de suppression impossible : ' + errorText(e), tombstones: [] };
  }
}

/**
 * Applies received markers inside the caller's transaction (spanning the
 * module tables, `meta` and `journal`): deletes each record of a module table
 * that a marker names, merges the markers into the stored list, and journals
 * "SYNC_TOMBSTONES" when at least one record went. Returns the deleted pairs.
 */
export async function applyTombstonesInTx(tx: WriteTx, received: readonly unknown[], utilisateur: string): Promise<{ table: string; id: string }[]> {
  if (received.length === 0) return [];
  const supprimes: { table: string; id: string }[] = [];
  for (const t of received) {
    if (!isTombstone(t) || !isModuleTable(t.table) || t.id === '') continue;
    const store = tx.objectStore(t.table);
    if ((await store.getKey(t.id)) === undefined) continue;
    await store.delete(t.id);
    supprimes.push({ table: t.table, id: t.id });
  }
  await writeTombstonesInTx(tx, mergeTombstoneLists(await readTombstonesInTx(tx), received));
  if (supprimes.length > 0) await appendInTx(tx, utilisateur, 'SYNC_TOMBSTONES', 'sync_locale', `nb=${supprimes.length}`);
  return supprimes;
}

/**
 * Applies received markers in one transaction of their own (see
 * applyTombstonesInTx), so a failure leaves neither deletions nor markers behind.
 */
export async function applyTombstones(received: unknown, utilisateur: string): Promise<{ ok: boolean; message: string; nb: number }> {
  const list = Array.isArray(received) ? received : [];
  if (list.length === 0) return { ok: true, message: '', nb: 0 };
  try {
    const db = await getDb();
    const supprimes = await inWriteTx(db, [...MODULE_TABLES, TABLES.meta, TABLES.journal], (tx) => applyTombstonesInTx(tx, list, utilisateur));
    for (const table of MODULE_TABLES) {
      const ids = supprimes.filter((s) => s.table === table).map((s) => s.id);
      if (ids.length > 0) fichesSupprimees(db, table, ids);
    }
    return { ok: true, message: '', nb: supprimes.length };
  } catch (e) {
    return { ok: false, message: 'Application des marqueurs de suppression impossible : ' + errorText(e), nb: 0 };
  }
}

/** A marker for a deletion made now by `utilisateur`. */
export function tombstone(table: string, id: string, utilisateur: string, at: string = nowIso()): Tombstone {
  return { table, id, deleted_at: at, deleted_by: utilisateur };
}
