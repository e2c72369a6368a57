// Many records into one store of a running transaction, fast: the requests
// are issued together and awaited together (one wait, not one per record).

import type { WriteTx } from '../core/db';

type Store = ReturnType<WriteTx['objectStore']>;

/**
 * Puts every record (after clearing the store when `vider`). When a request
 * cannot even be issued, the ones already issued are left to the caller's
 * abort and their failures are not reported twice.
 */
export async function writeInBulk(store: Store, fiches: readonly object[], clear = false): Promise<void> {
  const requetes: Promise<unknown>[] = [];
  try {
    if (clear) requetes.push(store.clear());
    for (const f of fiches) requetes.push(store.put(f));
  } catch (e) {
    for (const r of requetes) r.catch(() => undefined);
    throw e;
  }
  await Promise.all(requetes);
}
