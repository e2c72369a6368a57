// The join screen's two checks: the invitation code, then the login with,
// at first access, the choice of a personal password and PIN. Hashes are
// computed here in the browser; the server only compares them.

import { randomHex } from '../platform/crypto';
import { refusPremierAcces } from '../security/firstAccess';
import type { ClientWifi, Corps } from './http';
import type { Deriveur } from './hash';

export const MSG_CODE_FORMAT = "Saisissez le code d'invitation à 6 chiffres fourni par le Propriétaire.";
export const MSG_CODE_REFUSE = "Code d'invitation refusé par l'appareil maître.";
export const MSG_CODE_RESEAU = "Impossible de joindre l'appareil maître sur le réseau Wi-Fi local.";
export const MSG_IDENTIFIANT_VIDE = 'Saisissez votre identifiant collaborateur.';
export const MSG_PIN_FORMAT = 'Saisissez votre code PIN à 6 chiffres.';
export const MSG_COMPTE_INTROUVABLE = "Compte collaborateur introuvable sur l'appareil maître.";
export const MSG_PREMIER_ACCES_DETECTE =
  'Premier accès détecté : définissez votre nouveau mot de passe personnel et votre nouveau PIN à 6 chiffres ci-dessous.';
export const MSG_MDP_VIDE = 'Saisissez votre mot de passe.';
export const MSG_CONNEXION_REFUSEE = "Connexion refusée par l'appareil maître.";
export const MSG_CONNEXION_RESEAU = "Erreur de communication avec l'appareil maître sur le Wi-Fi local.";

const estPin = (v: string) => /^[0-9]{6}$/.test(v);
/** Length in characters (code points), as a person counts them. */
const longueur = (v: string) => Array.from(v).length;
const texte = (v: unknown): string => (typeof v === 'string' ? v : '');

/** What the invitation (or the salt route) told about the account. */
export interface CompteInvite {
  identifiant: string;
  nom: string;
  selHex: string;
  motDePasseAttendu: boolean;
  premierAcces: boolean;
  /** The invitation code used ('' for a direct login). */
  codeUtilise: string;
}

export type ResultatCode = { ok: true; compte: CompteInvite; info: string } | { ok: false; erreur: string };

/** Checks an invitation code with the master device. */
export async function checkInvitationCode(client: ClientWifi, code: string, deviceLabel: string): Promise<ResultatCode> {
  const c = code.trim();
  if (!/^[0-9]{6}$/.test(c)) return { ok: false, erreur: MSG_CODE_FORMAT };
  const r = await client.rejoindre(c, deviceLabel);
  if (!r.reseau) return { ok: false, erreur: MSG_CODE_RESEAU };
  const a = r.corps;
  if (!a.ok || !texte(a.identifiant) || !texte(a.sel_hex)) return { ok: false, erreur: texte(a.erreur) || MSG_CODE_REFUSE };
  const identifiant = texte(a.identifiant);
  const nom = texte(a.nom_complet) || identifiant;
  const premierAcces = a.premier_acces === true;
  const compte: CompteInvite = { identifiant, nom, selHex: texte(a.sel_hex), motDePasseAttendu: a.a_mot_de_passe === true, premierAcces, codeUtilise: c };
  const info = premierAcces
    ? `Invitation validée pour ${nom}. Connectez-vous et personnalisez immédiatement votre mot de passe et votre PIN.`
    : `Invitation validée pour ${nom}. Saisissez vos identifiants.`;
  return { ok: true, compte, info };
}

/** What the collaborator typed on the login tab. */
export interface SaisieConnexion {
  identifiant: string;
  motDePasse: string;
  pin: string;
  nouveauMdp: string;
  confirmationMdp: string;
  nouveauPin: string;
  confirmationPin: string;
}

/** The first-access rules, in their order; the first broken one's message, or null. */
export function checkFirstAccess(s: SaisieConnexion, motDePasseAttendu: boolean): string | null {
  return refusPremierAcces({
    motDePasseInitial: s.motDePasse,
    nouveauMotDePasse: s.nouveauMdp,
    confirmationMotDePasse: s.confirmationMdp,
    pinInitial: s.pin,
    nouveauPin: s.nouveauPin,
    confirmationPin: s.confirmationPin,
    motDePasseAttendu,
  });
}

export interface EntreeRequeteLogin {
  identifiant: string;
  pin: string;
  motDePasse: string;
  selHex: string;
  codeInvite: string;
  nouveauPin: string;
  nouveauMdp: string;
  deviceLabel: string;
}

/**
 * The body of POST /api/wifi/login. The PIN (and the password when given) is
 * hashed with the account's current salt; a new six-digit PIN brings a new
 * salt and its hash, and the new password's when it has six characters or
 * more. All derivations run together.
 */
export async function requeteLogin(e: EntreeRequeteLogin, derive: Deriveur, nouveauSel: () => string = () => randomHex(16)): Promise<Corps> {
  const taches = [{ secret: e.pin, selHex: e.selHex }];
  const avecMdp = e.motDePasse !== '';
  if (avecMdp) taches.push({ secret: e.motDePasse, selHex: e.selHex });
  const renouveler = estPin(e.nouveauPin);
  const sel = renouveler ? nouveauSel() : '';
  const avecNouveauMdp = renouveler && longueur(e.nouveauMdp) >= 6;
  if (renouveler) taches.push({ secret: e.nouveauPin, selHex: sel });
  if (avecNouveauMdp) taches.push({ secret: e.nouveauMdp, selHex: sel });
  const h = await derive(taches);
  let i = 0;
  const pinHash = h[i++];
  const mdpHash = avecMdp ? h[i++] : '';
  const nouveauPinHash = renouveler ? h[i++] : '';
  const nouveauMdpHash = avecNouveauMdp ? h[i++] : '';
  return {
    identifiant: e.identifiant.trim().toLowerCase(),
    pin_hash_hex: pinHash,
    mot_de_passe_hash_hex: mdpHash,
    code_invite: e.codeInvite,
    nouveau_sel_hex: sel,
    nouveau_pin_hash_hex: nouveauPinHash,
    nouveau_mdp_hash_hex: nouveauMdpHash,
    device_label: e.deviceLabel,
  };
}

/** A successful login: what the application signs in with. */
export interface Connexion {
  token: string;
  compte: Corps;
  structure: unknown;
  revision: unknown;
}

export type ResultatConnexion =
  | { etat: 'connecte'; connexion: Connexion }
  /** Stopped with an error; `compte` carries what the salt route taught (to keep). */
  | { etat: 'erreur'; erreur: string; compte: CompteInvite | null }
  /** Stopped to let the collaborator fill the first-access block. */
  | { etat: 'premier-acces'; info: string; compte: CompteInvite };

/**
 * The login steps. `connu` is the account learned from the invitation code
 * or an earlier salt request (null: ask the salt route first).
 */
export async function connectToOwner(
  client: ClientWifi,
  derive: Deriveur,
  s: SaisieConnexion,
  connu: CompteInvite | null,
  deviceLabel: string,
): Promise<ResultatConnexion> {
  const identifiant = s.identifiant.trim().toLowerCase();
  if (!identifiant) return { etat: 'erreur', erreur: MSG_IDENTIFIANT_VIDE, compte: connu };
  if (!estPin(s.pin)) return { etat: 'erreur', erreur: MSG_PIN_FORMAT, compte: connu };
  let compte = connu;
  if (!compte) {
    const r = await client.sel(identifiant);
    if (!r.reseau) return { etat: 'erreur', erreur: MSG_CONNEXION_RESEAU, compte: null };
    const a = r.corps;
    if (!a.ok || !texte(a.sel_hex)) return { etat: 'erreur', erreur: texte(a.erreur) || MSG_COMPTE_INTROUVABLE, compte: null };
    compte = {
      identifiant,
      nom: '',
      selHex: texte(a.sel_hex),
      motDePasseAttendu: a.a_mot_de_passe === true,
      premierAcces: a.premier_acces === true,
      codeUtilise: '',
    };
    if (compte.premierAcces && (s.nouveauMdp === '' || s.nouveauPin === '')) {
      return { etat: 'premier-acces', info: MSG_PREMIER_ACCES_DETECTE, compte };
    }
  }
  if (compte.motDePasseAttendu && s.motDePasse === '') return { etat: 'erreur', erreur: MSG_MDP_VIDE, compte };
  if (compte.premierAcces) {
    const regle = checkFirstAccess(s, compte.motDePasseAttendu);
    if (regle) return { etat: 'erreur', erreur: regle, compte };
  }
  let corps: Corps;
  try {
    corps = await requeteLogin(
      {
        identifiant,
        pin: s.pin,
        motDePasse: compte.motDePasseAttendu ? s.motDePasse : '',
        selHex: compte.selHex,
        codeInvite: compte.codeUtilise,
        nouveauPin: compte.premierAcces ? s.nouveauPin : '',
        nouveauMdp: compte.premierAcces ? s.nouveauMdp : '',
        deviceLabel,
      },
      derive,
    );
  } catch {
    return { etat: 'erreur', erreur: MSG_CONNEXION_REFUSEE, compte };
  }
  const r = await client.login(corps);
  if (!r.reseau) return { etat: 'erreur', erreur: MSG_CONNEXION_RESEAU, compte };
  const a = r.corps;
  const compteServeur = a.compte;
  if (!a.ok || !texte(a.token) || !compteServeur || typeof compteServeur !== 'object' || Array.isArray(compteServeur)) {
    return { etat: 'erreur', erreur: texte(a.erreur) || MSG_CONNEXION_REFUSEE, compte };
  }
  return { etat: 'connecte', connexion: { token: texte(a.token), compte: compteServeur as Corps, structure: a.structure, revision: a.revision } };
}
