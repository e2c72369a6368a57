// How the server's account and invitation updates join the owner's copies.
//
// While the server holds its own account or invitation changes it ignores
// those of the snapshots, so its copies handed over by a pull may be older
// than the owner's: a revocation, a new invitation or a reactivation made in
// the meantime would be undone by a plain replacement. Only what the server
// itself changes is therefore taken: the credentials set at a first access,
// and the status of invitations the owner already has.

import type { Compte } from '../security/accounts';
import { STATUT_CONSOMMEE, type Invitation } from '../security/invitations';

const texteNonVide = (v: unknown): v is string => typeof v === 'string' && v !== '';

/**
 * The local account completed by the server's first access, or null when the
 * server's copy brings nothing new: it must name the same account, still in
 * first access here, and carry the personal salt and hashes.
 */
export function compteApresPremierAcces(local: Compte, serveur: unknown): Compte | null {
  if (!serveur || typeof serveur !== 'object') return null;
  const s = serveur as Record<string, unknown>;
  if (s.id !== local.id || local.premier_acces !== true || s.premier_acces !== false) return null;
  if (!texteNonVide(s.sel_hex) || !texteNonVide(s.pin_hash_hex)) return null;
  const suivant: Compte = { ...local, sel_hex: s.sel_hex, pin_hash_hex: s.pin_hash_hex, premier_acces: false };
  if (texteNonVide(s.mot_de_passe_hash_hex)) suivant.mot_de_passe_hash_hex = s.mot_de_passe_hash_hex;
  return suivant;
}

/**
 * The local list, in its order, with each invitation that the server also
 * holds (same code and creation time) taking the server's status, unless it
 * is already consumed here. Invitations only the server holds are left out.
 */
export function invitationsApresServeur(locales: readonly Invitation[], serveur: readonly unknown[]): Invitation[] {
  const statuts = new Map<string, string>();
  for (const v of serveur) {
    if (!v || typeof v !== 'object') continue;
    const s = v as Record<string, unknown>;
    if (typeof s.code === 'string' && typeof s.statut === 'string') statuts.set(`${s.code}|${String(s.cree_le)}`, s.statut);
  }
  return locales.map((i) => {
    const statut = statuts.get(`${i.code}|${i.cree_le}`);
    return statut === undefined || statut === i.statut || i.statut === STATUT_CONSOMMEE ? i : { ...i, statut };
  });
}
