// The unlock check of the login screen, in its fixed order. A revoked account is refused
// before any hash is computed; no counter or delay: the derivation cost is the brake.

import { compteParIdentifiant, estPinValide, type Compte } from './accounts';
import { verifySecret } from './credentials';

export const MESSAGE_IDENTIFIANT_VIDE = 'Sélectionnez ou saisissez votre identifiant.';
export const MESSAGE_PIN_INCOMPLET = 'Saisissez votre code PIN personnel à 6 chiffres.';
export const MESSAGE_IDENTIFIANT_INTROUVABLE = 'Identifiant introuvable sur cet appareil.';
export const MESSAGE_COMPTE_REVOQUE = 'Ce compte a été révoqué par le Propriétaire.';
export const MESSAGE_PIN_INCORRECT = 'Code PIN incorrect. Veuillez réessayer.';

export type ResultatConnexion = { ok: true; compte: Compte } | { ok: false; message: string; clearPin: boolean };

type Verificateur = (secret: string, selHex: string, attenduHex: string) => Promise<boolean>;

export async function checkLogin(
  comptes: readonly Compte[],
  identifiant: string,
  pin: string,
  check: Verificateur = (s, sel, h) => verifySecret(s, sel, h),
): Promise<ResultatConnexion> {
  if (!identifiant.trim()) return { ok: false, message: MESSAGE_IDENTIFIANT_VIDE, clearPin: false };
  if (!estPinValide(pin)) return { ok: false, message: MESSAGE_PIN_INCOMPLET, clearPin: false };
  const compte = compteParIdentifiant(comptes, identifiant);
  if (!compte) return { ok: false, message: MESSAGE_IDENTIFIANT_INTROUVABLE, clearPin: false };
  if (compte.actif !== true) return { ok: false, message: MESSAGE_COMPTE_REVOQUE, clearPin: false };
  let bon = false;
  try {
    bon = await check(pin, compte.sel_hex, compte.pin_hash_hex);
  } catch {
    bon = false;
  }
  if (!bon) return { ok: false, message: MESSAGE_PIN_INCORRECT, clearPin: true };
  return { ok: true, compte };
}

/** The status line under the PIN dots. */
export function statutPin(chiffres: number, verification: boolean): string {
  if (verification) return 'Vérification sécurisée…';
  if (chiffres <= 0) return 'Saisissez vos 6 chiffres';
  if (chiffres >= 6) return 'PIN complet — prêt à déverrouiller';
  return `${chiffres} / 6 chiffres saisis`;
}

/** Active accounts in table order, and the account field's first value. */
export function choixComptes(comptes: readonly Compte[]): { actifs: Compte[]; initial: string } {
  const actifs = comptes.filter((c) => c.actif === true);
  return { actifs, initial: actifs[0]?.identifiant ?? comptes[0]?.identifiant ?? '' };
}
