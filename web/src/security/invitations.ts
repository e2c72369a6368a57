// Invitations of collaborators: a six-digit code valid 15 minutes, its link,
// its check and the message sent to the collaborator. Pure rules; storing the
// list is invitationStore's job.

import { randomBytes } from '../platform/crypto';

/** One invitation, fields in their written order. */
export interface Invitation {
  code: string;
  collaborateur_id: string;
  identifiant: string;
  nom_complet: string;
  telephone_whatsapp: string;
  lien_local: string;
  cree_le: string;
  expire_le: string;
  expire_le_ms: number;
  statut: string;
}

/** Lifetime of an invitation. */
export const DUREE_INVITATION_MS = 900_000;
/** Invitations kept in the list, newest first. */
export const MAX_INVITATIONS = 30;
/** Path and query that precede the code in a link. */
export const CHEMIN_REJOINDRE = '/rejoindre-equipe?invite=';

export const STATUT_ACTIVE = 'active';
export const STATUT_CONSOMMEE = 'consommee';

export const MESSAGE_INVITATION_UTILISEE = 'Cette invitation a déjà été utilisée.';
export const MESSAGE_INVITATION_EXPIREE = 'Cette invitation de 15 minutes a expiré. Demandez-en une nouvelle au propriétaire.';

/** A 32-bit unsigned integer from the secure random source. */
export function randomUint32(): number {
  const b = randomBytes(4);
  return ((b[0] << 24) | (b[1] << 16) | (b[2] << 8) | b[3]) >>> 0;
}

/** Six decimal digits, zeros in front: the drawn integer modulo 1 000 000. */
export function codeInvitation(draw: () => number = randomUint32): string {
  return String(draw() % 1_000_000).padStart(6, '0');
}

/** The invitation link on a base address (its trailing slashes removed). */
export function lienInvitation(base: string, code: string): string {
  return base.replace(/\/+$/, '') + CHEMIN_REJOINDRE + code;
}

/**
 * Base address of links: the Wi-Fi server's when it runs and has one,
 * otherwise the page's own address (origin, or the address without query and
 * fragment where the page has no origin of its own).
 */
export function adresseBase(serveur: { actif: boolean; url_base: string }, page: Pick<Location, 'origin' | 'href'> | undefined): string {
  if (serveur.actif && serveur.url_base) return serveur.url_base;
  if (!page) return '';
  if (page.origin && page.origin !== 'null') return page.origin;
  return page.href.replace(/[?#].*$/, '');
}

/** What an invitation is created for. */
export interface InvitationPour {
  collaborateurId: string;
  identifiant: string;
  nomComplet: string;
  telephoneWhatsapp: string;
  base: string;
}

/** A new active invitation created at `maintenantMs`. */
export function createInvitation(pour: InvitationPour, maintenantMs: number = Date.now(), draw: () => number = randomUint32): Invitation {
  const code = codeInvitation(draw);
  const expire = maintenantMs + DUREE_INVITATION_MS;
  return {
    code,
    collaborateur_id: pour.collaborateurId,
    identifiant: pour.identifiant,
    nom_complet: pour.nomComplet,
    telephone_whatsapp: pour.telephoneWhatsapp,
    lien_local: lienInvitation(pour.base, code),
    cree_le: new Date(maintenantMs).toISOString(),
    expire_le: new Date(expire).toISOString(),
    expire_le_ms: expire,
    statut: STATUT_ACTIVE,
  };
}

/** The list with `invitation` at its head, at most MAX_INVITATIONS long (a fresh array). */
export function addInvitation(liste: readonly Invitation[], invitation: Invitation): Invitation[] {
  return [invitation, ...liste].slice(0, MAX_INVITATIONS);
}

/** Result of a check. */
export type VerificationInvitation = { valide: true } | { valide: false; raison: string };

/** Consumed first, then expired (strictly later than `expire_le`); otherwise valid. */
export function checkInvitation(invitation: Pick<Invitation, 'statut' | 'expire_le'>, maintenantMs: number = Date.now()): VerificationInvitation {
  if (invitation.statut === STATUT_CONSOMMEE) return { valide: false, raison: MESSAGE_INVITATION_UTILISEE };
  const expire = Date.parse(invitation.expire_le);
  // An unreadable expiry cannot be shown to be still running.
  if (!Number.isFinite(expire) || maintenantMs > expire) return { valide: false, raison: MESSAGE_INVITATION_EXPIREE };
  return { valide: true };
}

/** The invitation with `expire_le_ms` taken from `expire_le` when missing (the same object when present). */
export function completerExpireLeMs<T extends Partial<Invitation>>(invitation: T): T & { expire_le_ms?: number } {
  if (typeof invitation.expire_le_ms === 'number' && Number.isFinite(invitation.expire_le_ms)) return invitation;
  const ms = typeof invitation.expire_le === 'string' ? Date.parse(invitation.expire_le) : NaN;
  return Number.isFinite(ms) ? { ...invitation, expire_le_ms: ms } : invitation;
}

/** A stored value as an invitation list, or null when it is not a list. Entries that are not objects are dropped. */
export function commeListeInvitations(valeur: unknown): Invitation[] | null {
  if (!Array.isArray(valeur)) return null;
  return valeur.filter((v): v is Invitation => !!v && typeof v === 'object' && !Array.isArray(v));
}

const deuxChiffres = (n: number) => String(n).padStart(2, '0');

/** Local hours and minutes of an ISO instant, "14:35". */
export function heureLocale(iso: string): string {
  const d = new Date(iso);
  if (!Number.isFinite(d.getTime())) return '';
  return `${deuxChiffres(d.getHours())}:${deuxChiffres(d.getMinutes())}`;
}

/**
 * Who signs the invitation message: the account's full name; when the account has none
 * (at first start an empty signatory makes it a copy of the login), the organisation's name.
 */
export function invitationSigner(account: { identifiant: string; nom_complet: string }, organisationName: string): string {
  const fullName = (account.nom_complet ?? '').trim();
  const login = (account.identifiant ?? '').trim();
  if (fullName && fullName.toLowerCase() !== login.toLowerCase()) return fullName;
  return (organisationName ?? '').trim() || fullName || login;
}

/** The 18-line invitation message (asterisks are WhatsApp bold). */
export function messageInvitation(nomApplication: string, invitation: Invitation, nomWifi: string, nomProprietaire: string): string {
  const reseau = nomWifi.trim() === '' ? "le réseau Wi-Fi de l'équipe" : nomWifi;
  return [
    "*VELDRA | Invitation à rejoindre l'équipe*",
    '',
    `Bonjour *${invitation.nom_complet}*,`,
    '',
    `Votre accès collaborateur à *${nomApplication}* est prêt.`,
    '',
    "*1. Rejoignez le Wi-Fi de l'équipe*",
    `Connectez votre appareil à ${reseau}. L'appareil maître doit être allumé et le partage local actif.`,
    '',
    '*2. Ouvrez votre invitation*',
    invitation.lien_local,
    `Code d'invitation : *${invitation.code}*`,
    `Valable jusqu'à *${heureLocale(invitation.expire_le)}*, soit 15 minutes après sa génération.`,
    '',
    '*3. Connectez-vous à votre compte*',
    `Sur « Rejoindre l'équipe », saisissez le code d'invitation. Sur « Connexion collaborateur », utilisez votre identifiant *${invitation.identifiant}*, votre mot de passe et votre PIN personnel à six chiffres.`,
    '',
    `Si votre invitation a expiré, demandez-en une nouvelle à ${nomProprietaire}.`,
  ].join('\n');
}
