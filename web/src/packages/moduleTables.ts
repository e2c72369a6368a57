// The five module tables read whole, for the files that carry them.

import { MODULE_TABLES } from '../core/db';
import { readTable } from '../core/records';

/**
 * Every record of each module table as stored (member order kept, primary-key
 * order, examples and training records included), read through the table
 * cache the lists already fill. Rejects with the reader's message.
 */
export async function readModuleTables(): Promise<Record<string, unknown>[][]> {
  const lues = await Promise.all(MODULE_TABLES.map((t) => readTable(t)));
  for (const l of lues) if (!l.ok) throw new Error(l.message);
  return lues.map((l) => l.enregistrements);
}
