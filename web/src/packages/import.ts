// ImportPackage: deletions first, then each module table merged record by
// record; conflicts join the pending list for the dialog.
//
// The whole import is one transaction: a storage failure half-way through a
// large package writes nothing, instead of leaving some tables merged and
// others not. Elements of `tables` that are not records with a text id, and
// malformed tombstones, are skipped.

import { MODULES } from '../core/catalogue';
import { getDb, inWriteTx, MODULE_TABLES, TABLES } from '../core/db';
import { oublierTables } from '../core/tableCache';
import { applyTombstonesInTx } from '../core/tombstones';
import { writeInBulk } from './bulkWrite';
import { mergeTable } from '../merge/table';
import { addConflicts, type ConflitEnAttente } from '../merge/pendingConflicts';
import { estFicheRecue, estObjet } from '../merge/receivedRecords';

export const MESSAGE_PAQUET_INVALIDE = 'Fichier de synchronisation invalide.';

export interface ResultatImportPaquet {
  ok: boolean;
  message: string;
  ajoutes: number;
  remplaces: number;
  supprimes: number;
  conflits: number;
}

const rien = { ajoutes: 0, remplaces: 0, supprimes: 0, conflits: 0 };

/**
 * Merges a package's text into the database and appends its conflicts to the
 * pending list. `utilisateur` (signed-in identifiant or "proprietaire") signs
 * the deletions' journal entry.
 */
export async function importPackageText(texte: string, utilisateur: string): Promise<ResultatImportPaquet> {
  let paquet: unknown;
  try {
    paquet = JSON.parse(texte);
  } catch {
    return { ok: false, message: MESSAGE_PAQUET_INVALIDE, ...rien };
  }
  if (!estObjet(paquet)) return { ok: false, message: MESSAGE_PAQUET_INVALIDE, ...rien };
  const marqueurs = Array.isArray(paquet.tombstones) ? paquet.tombstones : [];
  const tables = estObjet(paquet.tables) ? paquet.tables : {};
  const aFusionner = MODULES.filter((m) => Array.isArray(tables[m.table]));
  try {
    const db = await getDb();
    const conflits: ConflitEnAttente[] = [];
    const touchees = new Set<string>();
    const totaux = { ajoutes: 0, remplaces: 0, supprimes: 0 };
    await inWriteTx(db, [...MODULE_TABLES, TABLES.meta, TABLES.journal], async (tx) => {
      const supprimes = await applyTombstonesInTx(tx, marqueurs, utilisateur || 'proprietaire');
      for (const s of supprimes) touchees.add(s.table);
      totaux.supprimes = supprimes.length;
      for (const m of aFusionner) {
        const store = tx.objectStore(m.table);
        const locales = (await store.getAll()) as Record<string, unknown>[];
        const entrantes = (tables[m.table] as unknown[]).filter(estFicheRecue);
        const r = mergeTable(locales, entrantes, m.table);
        await writeInBulk(store, [...r.ajoutes, ...r.remplaces]);
        if (r.ajoutes.length + r.remplaces.length > 0) touchees.add(m.table);
        totaux.ajoutes += r.ajoutes.length;
        totaux.remplaces += r.remplaces.length;
        conflits.push(...r.conflits);
      }
    });
    if (touchees.size > 0) oublierTables(db, [...touchees]);
    addConflicts(conflits);
    const { ajoutes, remplaces, supprimes } = totaux;
    return {
      ok: true,
      message: `Synchronisation : ${ajoutes} ajouté(s), ${remplaces} mis à jour, ${supprimes} supprimé(s), ${conflits.length} conflit(s) à arbitrer.`,
      ajoutes,
      remplaces,
      supprimes,
      conflits: conflits.length,
    };
  } catch {
    return { ok: false, message: MESSAGE_PAQUET_INVALIDE, ...rien };
  }
}

/** ImportPackage from a chosen file; without a file nothing happens (empty message). */
export async function importPackage(fichier: Blob | null | undefined, utilisateur: string): Promise<ResultatImportPaquet> {
  if (!fichier) return { ok: true, message: '', ...rien };
  let texte: string;
  try {
    texte = await fichier.text();
  } catch {
    return { ok: false, message: MESSAGE_PAQUET_INVALIDE, ...rien };
  }
  return importPackageText(texte, utilisateur);
}
