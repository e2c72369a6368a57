// Imported rows written on the master device: each batch in one transaction
// over the module table and the journal, each row a new record with its own
// "CREATION" entry in the chain (none in training mode, as for any write
// there). A failed batch leaves nothing behind; earlier batches stay.
//
// The batch's requests are all issued before any is awaited: one round trip
// to the database per batch instead of three per row. The chain is therefore
// extended in memory from the last stored entry, with the journal's own rule
// that every time stamp is strictly later than the previous one.

import type { Valeurs } from '../core/catalogue';
import { errorText, getDb, inWriteTx, isModuleTable, nowIso, TABLES } from '../core/db';
import { hashEntree, HASH_INITIAL, type EntreeJournal } from '../core/journal';
import { fichesEcrites } from '../core/tableCache';
import { uuidV4 } from '../platform/crypto';
import type { EcrivainLot } from './csvImport';

function entreeSuivante(precedente: EntreeJournal | undefined, utilisateur: string, cible: string, details: string): EntreeJournal {
  let ms = Date.now();
  if (precedente) {
    const t = Date.parse(precedente.horodatage);
    if (Number.isFinite(t) && t >= ms) ms = t + 1;
  }
  const partiel = {
    hash_precedent: precedente && typeof precedente.hash_courant === 'string' ? precedente.hash_courant : HASH_INITIAL,
    horodatage: nowIso(ms),
    utilisateur,
    action: 'CREATION',
    cible,
    details,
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

export function ecrivainLocal(table: string, utilisateur: string, formation: boolean): EcrivainLot {
  return async (lot) => {
    if (!isModuleTable(table)) return { ok: false, nb: 0, message: `Enregistrement impossible : Table inconnue : ${table}` };
    try {
      const db = await getDb();
      const ecrites = await inWriteTx(db, [table, TABLES.journal], async (tx) => {
        const store = tx.objectStore(table);
        const journal = tx.objectStore(TABLES.journal);
        let derniere = formation ? undefined : ((await journal.index('horodatage').openCursor(null, 'prev'))?.value as EntreeJournal | undefined);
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
          if (!formation) {
            derniere = entreeSuivante(derniere, utilisateur, `${table}:${fiche.id}`, 'version=1');
            suivre(journal.add(derniere));
          }
          out.push(fiche);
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
