// The local database: its name, schema and the one shared connection.

import { openDB, type IDBPDatabase, type IDBPTransaction } from 'idb';
import { IDENTIFIANT_PAQUET } from '../platform/appIdentity';
import { MODULES } from './catalogue';

/** Package identifier the database name is derived from. */
export const PACKAGE_ID = IDENTIFIANT_PAQUET;
/** "veldra_" + the package identifier with every non-alphanumeric character replaced by "_". */
export const DB_NAME = 'veldra_' + PACKAGE_ID.replace(/[^A-Za-z0-9]/g, '_');
/** Schema version (there is no migration). */
export const DB_VERSION = 1;

/** The fixed tables beside the module tables. */
export const TABLES = {
  comptes: 'comptes',
  parametres: 'parametres',
  journal: 'journal',
  meta: 'meta',
  formation: 'formation',
} as const;

/** Primary key and secondary indexes of each fixed table. */
const FIXED_SCHEMA: readonly { name: string; key: string; indexes: readonly string[] }[] = [
  { name: TABLES.comptes, key: 'id', indexes: ['identifiant', 'role', 'actif'] },
  { name: TABLES.parametres, key: 'cle', indexes: [] },
  { name: TABLES.journal, key: 'id', indexes: ['horodatage', 'action', 'cible'] },
  { name: TABLES.meta, key: 'cle', indexes: [] },
  { name: TABLES.formation, key: 'id', indexes: ['apprenant_id', 'module_id', 'etat'] },
];

/**
 * Index list of a module table: id, cree_le, est_exemple, est_formation, then
 * the first four list columns, each key once, without the primary key itself.
 */
export function moduleIndexes(colonnes: readonly string[]): string[] {
  const seq = ['id', 'cree_le', 'est_exemple', 'est_formation', ...colonnes.slice(0, 4)];
  return seq.filter((k, i) => seq.indexOf(k) === i).filter((k) => k !== 'id');
}

/** The module tables, in catalogue order. */
export const MODULE_TABLES: readonly string[] = MODULES.map((m) => m.table);

/** True for the name of one of the module tables. */
export function isModuleTable(table: unknown): table is string {
  return typeof table === 'string' && MODULE_TABLES.includes(table);
}

/** An open connection (schema-less typing: the module tables come from the catalogue). */
export type Db = IDBPDatabase<unknown>;
/** A read-write transaction over some tables of the database. */
export type WriteTx = IDBPTransaction<unknown, string[], 'readwrite'>;

let opening: Promise<Db> | null = null;

/** The shared connection, opened (and created at version 1) on first use. Rejects when the engine refuses. */
export function getDb(): Promise<Db> {
  if (!opening) {
    const p = openDB(DB_NAME, DB_VERSION, {
      upgrade(db) {
        for (const t of FIXED_SCHEMA) {
          if (db.objectStoreNames.contains(t.name)) continue;
          const store = db.createObjectStore(t.name, { keyPath: t.key });
          for (const ix of t.indexes) store.createIndex(ix, ix);
        }
        for (const m of MODULES) {
          if (db.objectStoreNames.contains(m.table)) continue;
          const store = db.createObjectStore(m.table, { keyPath: 'id' });
          for (const ix of moduleIndexes(m.colonnes)) store.createIndex(ix, ix);
        }
      },
      // Another page wants to delete or upgrade the database: step aside.
      blocking(_cur, _next, event) {
        (event.target as IDBDatabase).close();
        if (opening === p) opening = null;
      },
      terminated() {
        if (opening === p) opening = null;
      },
    });
    opening = p;
    p.catch(() => {
      if (opening === p) opening = null;
    });
  }
  return opening;
}

/** Closes the shared connection; the next getDb() opens a new one. */
export async function closeDb(): Promise<void> {
  const p = opening;
  opening = null;
  if (!p) return;
  try {
    (await p).close();
  } catch {
    // never opened: nothing to close
  }
}

/** The current time as ISO 8601 UTC with milliseconds. */
export function nowIso(ms: number = Date.now()): string {
  return new Date(ms).toISOString();
}

/** The readable text of a caught failure. */
export function errorText(e: unknown): string {
  if (e && typeof e === 'object' && 'message' in e && typeof (e as { message: unknown }).message === 'string') {
    const { name, message } = e as { name?: string; message: string };
    return message || name || String(e);
  }
  return String(e);
}

/**
 * Runs `body` in one read-write transaction and waits for the commit. Any
 * failure aborts the whole transaction, so none of its writes remain, and
 * rethrows for the caller's result record.
 */
export async function inWriteTx<T>(db: Db, tables: readonly string[], body: (tx: WriteTx) => Promise<T>): Promise<T> {
  const tx = db.transaction([...tables], 'readwrite');
  tx.done.catch(() => undefined);
  try {
    const result = await body(tx);
    await tx.done;
    return result;
  } catch (e) {
    try {
      tx.abort();
    } catch {
      // already finished or aborted
    }
    throw e;
  }
}
