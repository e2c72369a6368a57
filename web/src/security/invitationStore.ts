// The invitation list in the `meta` table, key "invitations_equipe".

import { errorText, getDb, inWriteTx, TABLES, type WriteTx } from '../core/db';
import { commeListeInvitations, type Invitation } from './invitations';

/** Meta key of the list. */
export const CLE_INVITATIONS = 'invitations_equipe';

/** The stored list; `invitations` is null when nothing or something else than a list is stored. */
export async function readInvitations(): Promise<{ ok: boolean; message: string; invitations: Invitation[] | null }> {
  try {
    const db = await getDb();
    const row = (await db.get(TABLES.meta, CLE_INVITATIONS)) as { valeur?: unknown } | undefined;
    return { ok: true, message: '', invitations: commeListeInvitations(row?.valeur) };
  } catch (e) {
    return { ok: false, message: 'Lecture des invitations impossible : ' + errorText(e), invitations: null };
  }
}

/** Writes the list inside a transaction that spans `meta`. */
export async function writeInvitationsInTx(tx: WriteTx, invitations: readonly Invitation[]): Promise<void> {
  await tx.objectStore(TABLES.meta).put({ cle: CLE_INVITATIONS, valeur: invitations });
}

/** Stores the list on its own. */
export async function writeInvitations(invitations: readonly Invitation[]): Promise<{ ok: boolean; message: string }> {
  try {
    const db = await getDb();
    await inWriteTx(db, [TABLES.meta], (tx) => writeInvitationsInTx(tx, invitations));
    return { ok: true, message: '' };
  } catch (e) {
    return { ok: false, message: 'Enregistrement des invitations impossible : ' + errorText(e) };
  }
}
