// Imported rows written on the master device: each batch in one transaction
// over the module table and the journal, each row a new record with its own
// "CREATION" entry in the chain (none in training mode, as for any write
// there). A failed batch leaves nothing behind; earlier batches stay.

import type { Valeurs } from '../core/catalogue';
import { errorText, getDb, inWriteTx, isModuleTable, nowIso, TABLES } from '../core/db';
import { appendInTx } from '../core/journal';
import { fichesEcrites } from '../core/tableCache';
import { uuidV4 } from '../platform/crypto';
import type { EcrivainLot } from './csvImport';

export function ecrivainLocal(table: string, utilisateur: string, formation: boolean): EcrivainLot {
  return async (lot) => {
    if (!isModuleTable(table)) return { ok: false, nb: 0, message: `Enregistrement impossible : Table inconnue : ${table}` };
    try {
      const db = await getDb();
      const ecrites = await inWriteTx(db, [table, TABLES.journal], async (tx) => {
        const store = tx.objectStore(table);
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
          await store.add(fiche);
          if (!formation) await appendInTx(tx, utilisateur, 'CREATION', `${table}:${fiche.id}`, 'version=1');
          out.push(fiche);
        }
        return out;
      });
      fichesEcrites(db, table, ecrites);
      return { ok: true, nb: ecrites.length, message: '' };
    } catch (e) {
      return { ok: false, nb: 0, message: `Enregistrement impossible : ${errorText(e)}` };
    }
  };
}
