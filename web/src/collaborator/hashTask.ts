// One credential derivation (PBKDF2-HMAC-SHA-256, 32 bytes, hex) as a worker
// runs it. On a plain-http page there is no crypto.subtle, so this is the
// portable path, run without yielding: inside a worker nothing else waits.

import { pbkdf2 } from '@noble/hashes/pbkdf2.js';
import { sha256 } from '@noble/hashes/sha2.js';
import { bytesToHex, hexToBytes, pbkdf2Subtle, subtleOrNull, utf8 } from '../platform/crypto';

export interface DemandeDerivation {
  secret: string;
  selHex: string;
  iterations: number;
}

export type ReponseDerivation = { ok: true; hash: string } | { ok: false; message: string };

export const LONGUEUR_HASH = 32;

export async function deriver(d: DemandeDerivation): Promise<ReponseDerivation> {
  const sel = typeof d?.selHex === 'string' ? hexToBytes(d.selHex) : null;
  if (!sel) return { ok: false, message: 'Sel hexadécimal invalide.' };
  if (typeof d.secret !== 'string' || !Number.isInteger(d.iterations) || d.iterations < 1) {
    return { ok: false, message: 'Demande de dérivation invalide.' };
  }
  const mot = utf8(d.secret);
  const subtle = subtleOrNull();
  if (subtle) {
    try {
      return { ok: true, hash: bytesToHex(await pbkdf2Subtle(subtle, mot, sel, d.iterations, LONGUEUR_HASH)) };
    } catch {
      // some engines refuse an empty secret: portable path below
    }
  }
  return { ok: true, hash: bytesToHex(pbkdf2(sha256, mot, sel, { c: d.iterations, dkLen: LONGUEUR_HASH })) };
}
