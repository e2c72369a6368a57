// The collaborator's first access: the personal password and PIN that replace
// the initial ones, checked in a fixed order before anything is hashed.

import { estPinValide } from './accounts';

export const MESSAGE_MDP_COURT = 'Votre nouveau mot de passe personnel doit contenir au moins 6 caractères.';
export const MESSAGE_MDP_CONFIRMATION = 'La confirmation du nouveau mot de passe ne correspond pas.';
export const MESSAGE_MDP_IDENTIQUE = 'Choisissez un mot de passe différent du mot de passe initial.';
export const MESSAGE_PIN_FORMAT = 'Votre nouveau PIN personnel doit comporter exactement 6 chiffres.';
export const MESSAGE_PIN_CONFIRMATION = 'La confirmation du nouveau PIN ne correspond pas.';
export const MESSAGE_PIN_IDENTIQUE = 'Choisissez un PIN personnel différent du PIN initial.';

/** What the collaborator typed at first access. */
export interface SaisiePremierAcces {
  motDePasseInitial: string;
  nouveauMotDePasse: string;
  confirmationMotDePasse: string;
  pinInitial: string;
  nouveauPin: string;
  confirmationPin: string;
  /** False for an account without a password: the new one need not differ from an initial one. */
  motDePasseAttendu: boolean;
}

/** Length in characters (code points), as a person counts them. */
const longueur = (v: string) => Array.from(v).length;

/** The first failing rule's message, or null when the new secrets may be hashed and sent. */
export function refusPremierAcces(s: SaisiePremierAcces): string | null {
  if (longueur(s.nouveauMotDePasse) < 6) return MESSAGE_MDP_COURT;
  if (s.confirmationMotDePasse !== s.nouveauMotDePasse) return MESSAGE_MDP_CONFIRMATION;
  if (s.motDePasseAttendu && s.nouveauMotDePasse === s.motDePasseInitial) return MESSAGE_MDP_IDENTIQUE;
  if (!estPinValide(s.nouveauPin)) return MESSAGE_PIN_FORMAT;
  if (s.confirmationPin !== s.nouveauPin) return MESSAGE_PIN_CONFIRMATION;
  if (s.nouveauPin === s.pinInitial) return MESSAGE_PIN_IDENTIQUE;
  return null;
}
