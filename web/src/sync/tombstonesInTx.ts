// ApplyTombstones inside a caller's transaction, so that a package's
// deletions commit together with its records.

import { isModuleTable, type WriteTx } from '../core/db';
import { appendInTx } from '../core/journal';
import { asTombstoneList, mergeTombstoneLists, readTombstonesInTx, writeTombstonesInTx } from '../core/tombstones';

/**
 * Deletes each record of a module table that a received marker names, merges
 * the markers into the stored list, and journals "SYNC_TOMBSTONES" when at
 * least one record went. Returns the deleted (table, id) pairs. The
 * transaction must span the module tables, `meta` and `journal`.
 */
export async function appliquerMarqueursDansTx(tx: WriteTx, recus: readonly unknown[], utilisateur: string): Promise<{ table: string; id: string }[]> {
  if (recus.length === 0) return [];
  const supprimes: { table: string; id: string }[] = [];
  for (const t of asTombstoneList(recus)) {
    if (!isModuleTable(t.table) || t.id === '') continue;
    const store = tx.objectStore(t.table);
    if ((await store.getKey(t.id)) === undefined) continue;
    await store.delete(t.id);
    supprimes.push({ table: t.table, id: t.id });
  }
  await writeTombstonesInTx(tx, mergeTombstoneLists(await readTombstonesInTx(tx), recus));
  if (supprimes.length > 0) await appendInTx(tx, utilisateur, 'SYNC_TOMBSTONES', 'sync_locale', `nb=${supprimes.length}`);
  return supprimes;
}
