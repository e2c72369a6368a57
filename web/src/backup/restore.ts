// Restore of an encrypted backup: all or nothing.
//
// Every array of the content is checked before anything is touched, and the
// replaced tables, the identity and the journal entry are written in one
// transaction. A wrong passphrase, an altered file, a malformed record or a
// storage failure half-way therefore leave the database exactly as it was.

import { MODULES } from '../core/catalogue';
import { getDb, inWriteTx, TABLES } from '../core/db';
import { appendInTx } from '../core/journal';
import { oublierTables } from '../core/tableCache';
import { CLE_STRUCTURE, structureEffective, type Structure } from '../core/identity';
import { dechiffrerSauvegarde } from './crypto';
import { readEnvelope } from './file';
import { writeInBulk } from '../packages/bulkWrite';
import { MESSAGE_PHRASE_COURTE, phraseAcceptable } from './passphrase';
import { estFicheRecue, estObjet, type FicheRecue } from '../merge/receivedRecords';

export const MESSAGE_SAUVEGARDE_INVALIDE = 'Phrase secrète incorrecte ou fichier de sauvegarde invalide.';

export type ResultatRestauration =
  | {
      ok: true;
      message: string;
      tables: number;
      lignes: number;
      /** The identity now in use, when the backup held one. */
      structure?: Structure;
    }
  | { ok: false; message: string };

/** The module tables the content replaces (catalogue order), or null when one of its arrays holds a bad element. */
function tablesARestaurer(contenu: Record<string, unknown>): { table: string; fiches: FicheRecue[] }[] | null {
  const out: { table: string; fiches: FicheRecue[] }[] = [];
  for (const m of MODULES) {
    const v = contenu[m.table];
    if (!Array.isArray(v)) continue;
    if (!v.every(estFicheRecue)) return null;
    out.push({ table: m.table, fiches: v });
  }
  return out;
}

/**
 * Restore(content, user): replaces every module table the content holds as
 * an array (an empty array empties it; an absent table keeps its records),
 * stores the content's `structure` object as the identity, and journals
 * "RESTAURATION_SAUVEGARDE" — in one transaction.
 */
export async function restoreContent(contenu: unknown, utilisateur: string): Promise<ResultatRestauration> {
  if (!estObjet(contenu)) return { ok: false, message: MESSAGE_SAUVEGARDE_INVALIDE };
  const tables = tablesARestaurer(contenu);
  if (!tables) return { ok: false, message: MESSAGE_SAUVEGARDE_INVALIDE };
  const structure = estObjet(contenu.structure) ? contenu.structure : undefined;
  const lignes = tables.reduce((n, t) => n + t.fiches.length, 0);
  try {
    const db = await getDb();
    const ecrites = [...tables.map((t) => t.table), TABLES.parametres, TABLES.journal];
    await inWriteTx(db, ecrites, async (tx) => {
      for (const { table, fiches } of tables) {
        await writeInBulk(tx.objectStore(table), fiches, true);
      }
      if (structure) await tx.objectStore(TABLES.parametres).put({ cle: CLE_STRUCTURE, valeur: structure });
      await appendInTx(tx, utilisateur || 'proprietaire', 'RESTAURATION_SAUVEGARDE', 'base_locale', `tables=${tables.length};lignes=${lignes}`);
    });
    oublierTables(db, tables.map((t) => t.table));
    return {
      ok: true,
      message: `Sauvegarde restaurée : ${tables.length} module(s), ${lignes} fiche(s).`,
      tables: tables.length,
      lignes,
      ...(structure ? { structure: structureEffective(structure) } : {}),
    };
  } catch {
    return { ok: false, message: MESSAGE_SAUVEGARDE_INVALIDE };
  }
}

/**
 * Restores the backup file `texte` with the passphrase: parses the envelope,
 * decrypts, then Restore. Every failure gives the same message and changes
 * nothing. `utilisateur` is the signed-in identifiant ("proprietaire" when none).
 */
export async function restoreBackup(texte: string, phrase: string, utilisateur: string): Promise<ResultatRestauration> {
  if (!phraseAcceptable(phrase)) return { ok: false, message: MESSAGE_PHRASE_COURTE };
  let contenu: unknown;
  try {
    const enveloppe = readEnvelope(JSON.parse(texte));
    if (!enveloppe) return { ok: false, message: MESSAGE_SAUVEGARDE_INVALIDE };
    contenu = await dechiffrerSauvegarde(enveloppe, phrase);
  } catch {
    return { ok: false, message: MESSAGE_SAUVEGARDE_INVALIDE };
  }
  return restoreContent(contenu, utilisateur);
}
