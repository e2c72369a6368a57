// Test helper: every call gives the next test an empty in-memory database.

import 'fake-indexeddb/auto';
import { IDBFactory } from 'fake-indexeddb';
import { closeDb } from './db';

/** Drops the shared connection and swaps in a new, empty IndexedDB factory. */
export async function freshDatabase(): Promise<void> {
  await closeDb();
  globalThis.indexedDB = new IDBFactory();
}
