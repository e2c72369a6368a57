// A collaborator's Wi-Fi conflicts live in the application's one pending list,
// so the conflict dialog shows them as it shows a package's; the choice made
// there is carried out by the collaborator's session, not written locally.

import {
  subscribeConflicts,
  addConflicts,
  conflitsEnAttente,
  removeFirstConflict,
  clearConflicts,
  type ConflitEnAttente,
} from '../merge/pendingConflicts';
import type { ChoixConflit } from '../merge/resolveConflict';
import type { ConflitWifi, SessionCollaborateur } from './session';

export interface ListeConflits<C> {
  liste(): readonly C[];
  ajouter(conflits: readonly C[]): void;
  /** The first conflict leaves the list (it was settled). */
  retirerPremier(): void;
  vider(): void;
  abonner(fn: () => void): () => void;
}

/** The shared pending list, seen through the collaborator mode. */
export const conflitsPartages: ListeConflits<ConflitEnAttente> = {
  liste: conflitsEnAttente,
  ajouter: addConflicts,
  retirerPremier: removeFirstConflict,
  vider: clearConflicts,
  abonner: subscribeConflicts,
};

export const MSG_CONFLIT_HORS_WIFI = "Ce conflit ne peut être arbitré que sur l'appareil maître.";

const ISSUE: Record<ChoixConflit, string> = { local: 'version locale conservée', distant: 'version distante appliquée' };

/**
 * Carries out the dialog's choice for a Wi-Fi conflict: keeping the local
 * version resends it forced on top of the master's, either way the record's
 * queued writes go and the copy is read again. The dialog then drops the
 * conflict from the list.
 */
export async function settleWifiConflict(
  session: Pick<SessionCollaborateur, 'settleConflict'>,
  conflit: ConflitEnAttente,
  choix: ChoixConflit,
): Promise<{ ok: boolean; message: string }> {
  if (conflit.source !== 'wifi') return { ok: false, message: MSG_CONFLIT_HORS_WIFI };
  await session.settleConflict(conflit as ConflitWifi, choix);
  return { ok: true, message: `Conflit résolu sur ${conflit.id.slice(0, 10)} (${ISSUE[choix]}).` };
}
