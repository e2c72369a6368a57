// The one definition of the credential hash, used by the owner device, the collaborator's page
// and its workers, and (by comparison only) the Wi-Fi server: PBKDF2-HMAC-SHA-256 over the secret's
// UTF-8 bytes exactly as typed, the account's salt, 32 bytes of output in hex.

import { bytesToHex, hexToBytes, pbkdf2Sha256, randomHex, subtleOrNull, utf8 } from '../platform/crypto';

/** Iterations used for PINs, passwords and the backup key. */
export const PBKDF2_ITERATIONS = 600_000;
/** Salt size in bytes. */
export const SALT_BYTES = 16;
/** Derived length in bytes (64 hex digits). */
export const HASH_BYTES = 32;

/** `bytes` random bytes (16 unless stated) as lower-case hex. */
export function newSaltHex(bytes: number = SALT_BYTES): string {
  return randomHex(bytes);
}

/**
 * The 64-digit lower-case hex hash of `secret` under the hex salt. Rejects only
 * on a malformed salt or iteration count (a caller's mistake, never user input
 * that reaches here unchecked: verifySecret is the safe form for comparisons).
 * `subtle` selects the engine: omitted = Web Crypto when present, null = portable.
 * `yieldToPage` false runs the portable path straight through (inside a worker).
 */
export async function hashSecret(
  secret: string,
  saltHex: string,
  iterations: number = PBKDF2_ITERATIONS,
  subtle: SubtleCrypto | null = subtleOrNull(),
  yieldToPage = true,
): Promise<string> {
  const salt = hexToBytes(saltHex);
  if (!salt) throw new Error('Sel hexadécimal invalide.');
  if (!Number.isInteger(iterations) || iterations < 1) throw new Error("Nombre d'itérations invalide.");
  return bytesToHex(await pbkdf2Sha256(utf8(secret), salt, iterations, HASH_BYTES, subtle, yieldToPage));
}

/** True when `secret` hashes under `saltHex` to `expectedHex`; false on any malformed input. Never throws. */
export async function verifySecret(secret: string, saltHex: string, expectedHex: string, iterations: number = PBKDF2_ITERATIONS): Promise<boolean> {
  if (typeof secret !== 'string' || typeof expectedHex !== 'string' || expectedHex.length !== HASH_BYTES * 2) return false;
  try {
    const got = await hashSecret(secret, saltHex, iterations);
    return constantTimeEqual(got, expectedHex);
  } catch {
    return false;
  }
}

/** Compares two texts without stopping at the first difference. */
export function constantTimeEqual(a: string, b: string): boolean {
  if (a.length !== b.length) return false;
  let diff = 0;
  for (let i = 0; i < a.length; i++) diff |= a.charCodeAt(i) ^ b.charCodeAt(i);
  return diff === 0;
}
