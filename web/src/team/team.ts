// The owner's team operations: creating a collaborator with its first
// invitation, re-inviting, revoking or reactivating, and checking a code.
// Each stored change commits with its journal entry in one transaction, so a
// failure leaves neither half behind; the caller keeps its previous state.

import { errorText, getDb, inWriteTx, nowIso, TABLES } from '../core/db';
import { appendInTx } from '../core/journal';
import { uuidV4 } from '../platform/crypto';
import { compteParIdentifiant, estPinValide, type Compte } from '../security/accounts';
import { hashSecret, newSaltHex } from '../security/credentials';
import { writeInvitationsInTx } from '../security/invitationStore';
import {
  addInvitation,
  createInvitation,
  randomUint32,
  STATUT_CONSOMMEE,
  checkInvitation,
  type Invitation,
} from '../security/invitations';
import { COLLABORATOR_ROLES, type Role } from '../core/roles';

export const MESSAGE_SAISIE_COLLABORATEUR =
  "Saisissez le nom complet, l'identifiant, un mot de passe initial (6 caractères min.) et un PIN initial à 6 chiffres.";
export const MESSAGE_IDENTIFIANT_EXISTANT = 'Cet identifiant existe déjà sur cet appareil.';
export const MESSAGE_CODE_SIX_CHIFFRES = "Saisissez le code d'invitation à 6 chiffres.";
export const MESSAGE_CODE_INCONNU = 'Aucun code d\'invitation correspondant trouvé sur cet appareil maître.';

/** Longest full name accepted: names show in tables, chips and the banner of narrow phones. */
export const FULL_NAME_MAX = 60;

/** Characters of a full name as typed (trimmed, an accented letter counting once). */
export function fullNameLength(nom: string): number {
  return [...nom.trim()].length;
}

export function fullNameTooLong(n: number): string {
  return `Le nom complet ne peut pas dépasser ${FULL_NAME_MAX} caractères (${n} saisis) : raccourcissez-le.`;
}

/** The collaborator form's values. */
export interface SaisieCollaborateur {
  nomComplet: string;
  identifiant: string;
  motDePasse: string;
  pin: string;
  role: string;
  telephoneWhatsapp: string;
}

/** The refusal of a form, in the order of the rules, or null when it may be submitted. */
export function refusSaisie(s: SaisieCollaborateur, comptes: readonly Compte[]): string | null {
  if (!s.nomComplet.trim() || !s.identifiant.trim() || s.motDePasse.length < 6 || !estPinValide(s.pin)) {
    return MESSAGE_SAISIE_COLLABORATEUR;
  }
  const longueur = fullNameLength(s.nomComplet);
  if (longueur > FULL_NAME_MAX) return fullNameTooLong(longueur);
  if (compteParIdentifiant(comptes, s.identifiant)) return MESSAGE_IDENTIFIANT_EXISTANT;
  return null;
}

/** A role a collaborator may hold; anything else (the owner's role included) gives the reader's. */
function roleCollaborateur(role: string): Role {
  return COLLABORATOR_ROLES.find((r) => r === role) ?? 'lecteur';
}

/** A refusal found inside a transaction (aborts it; its text is the message). */
class ErreurRefus extends Error {}

/** Who acts and where links point. */
export interface ContexteEquipe {
  /** Identifiant of the signed-in account (journal user). */
  utilisateur: string;
  /** Base address of invitation links. */
  base: string;
  /** The invitation list as the shell holds it. */
  invitations: readonly Invitation[];
  maintenantMs?: number;
  tirage?: () => number;
}

export type ResultatCreation =
  | { ok: true; message: string; compte: Compte; invitation: Invitation; invitations: Invitation[] }
  | { ok: false; message: string };

/**
 * Creates the account (premier accès pending) and its invitation, stores the
 * list and journals "AJOUT_COLLABORATEUR", all in one transaction.
 */
export async function createCollaborator(s: SaisieCollaborateur, comptes: readonly Compte[], ctx: ContexteEquipe): Promise<ResultatCreation> {
  const refus = refusSaisie(s, comptes);
  if (refus) return { ok: false, message: refus };
  try {
    const identifiant = s.identifiant.trim().toLowerCase();
    const sel = newSaltHex();
    const pinHash = await hashSecret(s.pin, sel);
    const mdpHash = await hashSecret(s.motDePasse, sel);
    const maintenant = ctx.maintenantMs ?? Date.now();
    const compte: Compte = {
      id: uuidV4(),
      identifiant,
      nom_affiche: identifiant,
      nom_complet: s.nomComplet.trim(),
      role: roleCollaborateur(s.role),
      sel_hex: sel,
      pin_hash_hex: pinHash,
      mot_de_passe_hash_hex: mdpHash,
      actif: true,
      premier_acces: true,
      telephone_whatsapp: s.telephoneWhatsapp.trim(),
      cree_le: nowIso(maintenant),
    };
    const invitation = createInvitation(
      { collaborateurId: compte.id, identifiant, nomComplet: compte.nom_complet, telephoneWhatsapp: compte.telephone_whatsapp ?? '', base: ctx.base },
      maintenant,
      ctx.tirage ?? randomUint32,
    );
    const invitations = addInvitation(ctx.invitations, invitation);
    const db = await getDb();
    await inWriteTx(db, [TABLES.comptes, TABLES.meta, TABLES.journal], async (tx) => {
      // Checked again inside the transaction: the list given may be stale.
      const tous = (await tx.objectStore(TABLES.comptes).getAll()) as Compte[];
      if (compteParIdentifiant(tous, identifiant)) throw new ErreurRefus(MESSAGE_IDENTIFIANT_EXISTANT);
      await tx.objectStore(TABLES.comptes).add(compte);
      await writeInvitationsInTx(tx, invitations);
      await appendInTx(tx, ctx.utilisateur, 'AJOUT_COLLABORATEUR', identifiant, String(compte.role));
    });
    return {
      ok: true,
      message: `Collaborateur créé (premier accès protégé). Invitation ${invitation.code} valable 15 minutes prête.`,
      compte,
      invitation,
      invitations,
    };
  } catch (e) {
    if (e instanceof ErreurRefus) return { ok: false, message: e.message };
    return { ok: false, message: 'Création du collaborateur impossible : ' + errorText(e) };
  }
}

export type ResultatInvitation = { ok: true; message: string; invitation: Invitation; invitations: Invitation[] } | { ok: false; message: string };

/** A new invitation for an existing account at the head of the list, stored; earlier ones stay as they are. */
export async function reinviter(compte: Compte, ctx: ContexteEquipe): Promise<ResultatInvitation> {
  const invitation = createInvitation(
    {
      collaborateurId: compte.id,
      identifiant: compte.identifiant,
      nomComplet: compte.nom_complet,
      telephoneWhatsapp: compte.telephone_whatsapp ?? '',
      base: ctx.base,
    },
    ctx.maintenantMs ?? Date.now(),
    ctx.tirage ?? randomUint32,
  );
  const invitations = addInvitation(ctx.invitations, invitation);
  try {
    const db = await getDb();
    await inWriteTx(db, [TABLES.meta], (tx) => writeInvitationsInTx(tx, invitations));
  } catch (e) {
    return { ok: false, message: 'Enregistrement des invitations impossible : ' + errorText(e) };
  }
  return {
    ok: true,
    message: `Nouvelle invitation 15 minutes générée pour ${compte.nom_complet} : code ${invitation.code}.`,
    invitation,
    invitations,
  };
}

export type ResultatBascule = { ok: true; message: string; compte: Compte; modifie: boolean } | { ok: false; message: string };

/**
 * Revokes an active collaborator or reactivates a revoked one, with its
 * journal entry. The owner's account is never changed here.
 */
export async function toggleActive(compte: Compte, utilisateur: string): Promise<ResultatBascule> {
  if (compte.role === 'proprietaire') return { ok: true, message: '', compte, modifie: false };
  const suivant: Compte = { ...compte, actif: compte.actif !== true };
  try {
    const db = await getDb();
    await inWriteTx(db, [TABLES.comptes, TABLES.journal], async (tx) => {
      await tx.objectStore(TABLES.comptes).put(suivant);
      await appendInTx(tx, utilisateur, suivant.actif ? 'REACTIVATION_COLLAB' : 'REVOCATION_COLLAB', compte.identifiant, String(compte.role));
    });
  } catch (e) {
    return { ok: false, message: 'Enregistrement du compte impossible : ' + errorText(e) };
  }
  return {
    ok: true,
    message: suivant.actif ? `Compte ${compte.identifiant} réactivé.` : `Accès de ${compte.identifiant} révoqué immédiatement.`,
    compte: suivant,
    modifie: true,
  };
}

export type ResultatValidation = { ok: true; message: string; invitations: Invitation[] } | { ok: false; message: string };

/**
 * Checks a typed code against the list: the newest invitation with that code
 * decides. A valid one marks every invitation with the code consumed, stored
 * with the "INVITATION_VALIDEE" entry.
 */
export async function confirmCode(saisie: string, invitations: readonly Invitation[], maintenantMs: number = Date.now()): Promise<ResultatValidation> {
  const code = saisie.trim();
  if (!/^[0-9]{6}$/.test(code)) return { ok: false, message: MESSAGE_CODE_SIX_CHIFFRES };
  const invitation = invitations.find((i) => i.code === code);
  if (!invitation) return { ok: false, message: MESSAGE_CODE_INCONNU };
  const v = checkInvitation(invitation, maintenantMs);
  if (!v.valide) return { ok: false, message: v.raison };
  const suivantes = invitations.map((i) => (i.code === code ? { ...i, statut: STATUT_CONSOMMEE } : i));
  try {
    const db = await getDb();
    await inWriteTx(db, [TABLES.meta, TABLES.journal], async (tx) => {
      await writeInvitationsInTx(tx, suivantes);
      await appendInTx(tx, invitation.identifiant, 'INVITATION_VALIDEE', code, '15min_ok');
    });
  } catch (e) {
    return { ok: false, message: 'Enregistrement des invitations impossible : ' + errorText(e) };
  }
  return {
    ok: true,
    message: `Invitation ${code} vérifiée et validée pour ${invitation.nom_complet} (${invitation.identifiant}). Ce collaborateur peut se connecter.`,
    invitations: suivantes,
  };
}
