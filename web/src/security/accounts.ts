// Accounts of the `comptes` table: reading them, creating the owner at first
// start, and the session marker naming the signed-in account.

import { errorText, getDb, inWriteTx, nowIso, TABLES } from '../core/db';
import { appendInTx } from '../core/journal';
import { CLE_STRUCTURE, type Structure } from '../core/identity';
import { uuidV4 } from '../platform/crypto';
import { session, SESSION_UID_KEY } from '../platform/session';
import type { Compte } from '../core/account';
import { hashSecret, newSaltHex } from './credentials';

export type { Compte } from '../core/account';

export const MESSAGE_IDENTIFIANT_OBLIGATOIRE = "L'identifiant Propriétaire est obligatoire.";
export const MESSAGE_PIN_SIX_CHIFFRES = 'Le code PIN doit comporter exactement 6 chiffres.';

/** True for exactly six ASCII digits. */
export function estPinValide(pin: unknown): pin is string {
  return typeof pin === 'string' && /^[0-9]{6}$/.test(pin);
}

/** Every account of the device, in table order. */
export async function readAccounts(): Promise<{ ok: boolean; message: string; comptes: Compte[] }> {
  try {
    const db = await getDb();
    return { ok: true, message: '', comptes: (await db.getAll(TABLES.comptes)) as Compte[] };
  } catch (e) {
    return { ok: false, message: 'Lecture des comptes impossible : ' + errorText(e), comptes: [] };
  }
}

/** Writes (creates or replaces) one account record. */
export async function writeAccount(compte: Compte): Promise<{ ok: boolean; message: string }> {
  try {
    const db = await getDb();
    await db.put(TABLES.comptes, compte);
    return { ok: true, message: '' };
  } catch (e) {
    return { ok: false, message: 'Enregistrement du compte impossible : ' + errorText(e) };
  }
}

/** The account whose identifiant matches, compared case-insensitively after trimming. */
export function compteParIdentifiant(comptes: readonly Compte[], identifiant: string): Compte | undefined {
  const cle = identifiant.trim().toLowerCase();
  if (!cle) return undefined;
  return comptes.find((c) => typeof c.identifiant === 'string' && c.identifiant.trim().toLowerCase() === cle);
}

/** Result of the owner's creation. */
export type ResultatCreationProprietaire = { ok: true; message: string; compte: Compte } | { ok: false; message: string };

/**
 * Creates the owner account at first start: salt and PIN hash, then the account,
 * the organisation identity and the "INITIALISATION" journal entry in one
 * transaction, then the session marker. Refuses an empty identifiant or a PIN
 * that is not six digits with the assistant's messages.
 */
export async function createOwner(
  identifiant: string,
  pin: string,
  structure: Structure,
): Promise<ResultatCreationProprietaire> {
  const ident = (identifiant ?? '').trim();
  if (!ident) return { ok: false, message: MESSAGE_IDENTIFIANT_OBLIGATOIRE };
  if (!estPinValide(pin)) return { ok: false, message: MESSAGE_PIN_SIX_CHIFFRES };
  try {
    const sel = newSaltHex(16);
    const pinHash = await hashSecret(pin, sel);
    const nom = (structure.signataireNom ?? '').trim();
    const compte: Compte = {
      id: uuidV4(),
      identifiant: ident,
      nom_affiche: ident,
      nom_complet: nom || ident,
      role: 'proprietaire',
      sel_hex: sel,
      pin_hash_hex: pinHash,
      actif: true,
      cree_le: nowIso(),
    };
    const db = await getDb();
    await inWriteTx(db, [TABLES.comptes, TABLES.parametres, TABLES.journal], async (tx) => {
      await tx.objectStore(TABLES.comptes).add(compte);
      await tx.objectStore(TABLES.parametres).put({ cle: CLE_STRUCTURE, valeur: structure });
      await appendInTx(tx, ident, 'INITIALISATION', 'appareil_maitre', String(structure.nomOrganisme ?? ''));
    });
    writeSessionMarker(compte.id);
    return { ok: true, message: '', compte };
  } catch (e) {
    return { ok: false, message: 'Création du compte impossible : ' + errorText(e) };
  }
}

/** Id of the signed-in account, or null. */
export function readSessionMarker(): string | null {
  return session.get(SESSION_UID_KEY);
}

/** Remembers the signed-in account for the life of the window (failure ignored). */
export function writeSessionMarker(id: string): void {
  session.set(SESSION_UID_KEY, id);
}

/** Forgets the signed-in account (on every lock). */
export function clearSessionMarker(): void {
  session.remove(SESSION_UID_KEY);
}

/** The account named by the session marker when it exists and is active (a reload within a running session). */
export function compteDeSession(comptes: readonly Compte[], uid: string | null = readSessionMarker()): Compte | undefined {
  if (!uid) return undefined;
  return comptes.find((c) => c.id === uid && c.actif === true);
}
