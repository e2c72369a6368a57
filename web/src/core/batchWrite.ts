// Imported rows written on the master device: each batch in one transaction
// over the module table and the journal, each row a new record with its own
// "CREATION" entry in the chain (none in training mode, as for any write
// there). A failed batch leaves nothing behind; earlier batches stay.
//
// The batch's requests are all issued before any is awaited, and the journal
// appends the batch's entries in one go: one round trip to the database per
// batch instead of three per row.

import type { Valeurs } from './catalogue';
import { errorText, getDb, inWriteTx, isModuleTable, nowIso, TABLES } from './db';
import { appendManyInTx } from './journal';
import { fichesEcrites } from './tableCache';
import { uuidV4 } from '../platform/crypto';

/** Writes one batch of rows; says how many were saved. */
export type EcrivainLot = (lot: Valeurs[]) => Promise<{ ok: boolean; nb: number; message: string }>;

export function ecrivainLocal(table: string, utilisateur: string, formation: boolean): EcrivainLot {
  return async (lot) => {
    if (!isModuleTable(table)) return { ok: false, nb: 0, message: `Enregistrement impossible : Table inconnue : ${table}` };
    try {
      const db = await getDb();
      const ecrites = await inWriteTx(db, [table, TABLES.journal], async (tx) => {
        const store = tx.objectStore(table);
        const demandes: Promise<unknown>[] = [];
        // a failure aborts the transaction and fails the other requests: only the first one counts
        const suivre = (p: Promise<unknown>) => {
          p.catch(() => undefined);
          demandes.push(p);
        };
        const out: Valeurs[] = [];
        for (const valeurs of lot) {
          const maintenant = nowIso();
          const fiche = {
            ...valeurs,
            id: uuidV4(),
            op_uuid: uuidV4(),
            version_enregistrement: 1,
            cree_le: maintenant,
            modifie_le: maintenant,
            est_exemple: false,
            est_formation: formation,
          };
          suivre(store.add(fiche));
          out.push(fiche);
        }
        if (!formation) {
          suivre(appendManyInTx(tx, out.map((f) => ({ utilisateur, action: 'CREATION', cible: `${table}:${f.id}`, details: 'version=1' }))));
        }
        await Promise.all(demandes);
        return out;
      });
      fichesEcrites(db, table, ecrites);
      return { ok: true, nb: ecrites.length, message: '' };
    } catch (e) {
      return { ok: false, nb: 0, message: `Enregistrement impossible : ${errorText(e)}` };
    }
  };
}
