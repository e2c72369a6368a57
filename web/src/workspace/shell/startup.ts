// What the shell opens on, from the accounts it could read and the session marker.
// An unreadable account table is not an empty one: offering the first-start
// assistant then would let anyone create a second owner beside the real one.

import { compteDeSession, type Compte } from '../../security/accounts';
import { RAISON_DEMARRAGE } from '../../security/lock';

export type Startup =
  | { etat: 'echec'; message: string }
  | { etat: 'assistant' }
  | { etat: 'connexion'; comptes: Compte[]; compte: Compte; raison: string }
  | { etat: 'session'; comptes: Compte[]; compte: Compte };

export function chooseStartup(lecture: { ok: boolean; message: string; comptes: Compte[] }, marqueur: string | null): Startup {
  if (!lecture.ok) return { etat: 'echec', message: lecture.message };
  const comptes = lecture.comptes;
  if (comptes.length === 0) return { etat: 'assistant' };
  const deSession = compteDeSession(comptes, marqueur);
  if (deSession) return { etat: 'session', comptes, compte: deSession };
  return { etat: 'connexion', comptes, compte: comptes[0], raison: RAISON_DEMARRAGE };
}
