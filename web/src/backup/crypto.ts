// Encryption of a backup: a key derived from the passphrase by
// PBKDF2-HMAC-SHA-256, then AES-256-GCM (12-byte IV, 128-bit tag, no
// additional data). Web Crypto only: backups are made on the master device,
// whose page is a secure context.

import { pbkdf2Sha256, randomBytes, subtleOrNull, utf8 } from '../platform/crypto';
import { ITERATIONS_SAUVEGARDE, type EnveloppeLue, type EnveloppeSauvegarde } from './file';

export const MESSAGE_CHIFFREMENT_INDISPONIBLE = "Le chiffrement AES-256-GCM n'est pas disponible sur cet appareil.";

function subtleRequis(): SubtleCrypto {
  const subtle = subtleOrNull();
  if (!subtle) throw new Error(MESSAGE_CHIFFREMENT_INDISPONIBLE);
  return subtle;
}

async function cleAes(subtle: SubtleCrypto, phrase: string, sel: Uint8Array, iterations: number, usage: KeyUsage): Promise<CryptoKey> {
  const brut = await pbkdf2Sha256(utf8(phrase), sel, iterations, 32, subtle);
  return subtle.importKey('raw', brut, { name: 'AES-GCM' }, false, [usage]);
}

/** Test seams: fixed salt and IV, fewer rounds. Every real backup uses the defaults. */
export interface OptionsChiffrement {
  iterations?: number;
  sel?: Uint8Array;
  iv?: Uint8Array;
}

/**
 * EncryptBackup: encrypts the UTF-8 bytes of the compact JSON text of
 * `contenu` under a fresh 16-byte salt and 12-byte IV. Rejects when the
 * content cannot be serialised or the page has no Web Crypto.
 */
export async function chiffrerSauvegarde(contenu: unknown, phrase: string, options: OptionsChiffrement = {}): Promise<EnveloppeSauvegarde> {
  const subtle = subtleRequis();
  const texte = JSON.stringify(contenu);
  if (typeof texte !== 'string') throw new Error('Contenu de sauvegarde vide.');
  const iterations = options.iterations ?? ITERATIONS_SAUVEGARDE;
  const sel = options.sel ? Uint8Array.from(options.sel) : randomBytes(16);
  const iv = options.iv ? Uint8Array.from(options.iv) : randomBytes(12);
  const cle = await cleAes(subtle, phrase, sel, iterations, 'encrypt');
  const chiffre = await subtle.encrypt({ name: 'AES-GCM', iv, tagLength: 128 }, cle, utf8(texte));
  return { version: 1, algorithme: 'AES-256-GCM', kdf: 'PBKDF2-SHA-256', iterations, sel, iv, donnees: new Uint8Array(chiffre) };
}

/**
 * DecryptBackup: the parsed content. Rejects on a wrong passphrase or altered
 * data (the tag does not match), and on a text that is not JSON.
 */
export async function dechiffrerSauvegarde(e: EnveloppeLue, phrase: string): Promise<unknown> {
  const subtle = subtleRequis();
  const cle = await cleAes(subtle, phrase, e.sel, e.iterations, 'decrypt');
  const clair = await subtle.decrypt({ name: 'AES-GCM', iv: e.iv, tagLength: 128 }, cle, e.donnees);
  return JSON.parse(new TextDecoder('utf-8', { fatal: true }).decode(clair)) as unknown;
}
