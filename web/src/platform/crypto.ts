// Crypto primitives for the whole front end.
//
// A collaborator's page served over plain http://192.168.x.x is not a secure
// context: there is no crypto.subtle and no crypto.randomUUID. Everything here
// therefore has a path through @noble/hashes and crypto.getRandomValues (which
// exists in every context) that gives byte-identical results.

import { pbkdf2, pbkdf2Async } from '@noble/hashes/pbkdf2.js';
import { sha256 } from '@noble/hashes/sha2.js';

const encoder = new TextEncoder();

/** UTF-8 bytes of a text, with no normalisation. */
export function utf8(text: string): Uint8Array<ArrayBuffer> {
  return encoder.encode(text) as Uint8Array<ArrayBuffer>;
}

const HEX = '0123456789abcdef';

/** Lower-case hexadecimal, two digits per byte, high nibble first. */
export function bytesToHex(bytes: Uint8Array): string {
  let out = '';
  for (let i = 0; i < bytes.length; i++) {
    const b = bytes[i];
    out += HEX[b >> 4] + HEX[b & 15];
  }
  return out;
}

/** Bytes of a hexadecimal text (either case); null when the text is not whole bytes of hex. */
export function hexToBytes(hex: string): Uint8Array<ArrayBuffer> | null {
  if (typeof hex !== 'string' || hex.length % 2 !== 0 || !/^[0-9a-fA-F]*$/.test(hex)) return null;
  const out = new Uint8Array(hex.length / 2);
  for (let i = 0; i < out.length; i++) out[i] = parseInt(hex.substr(i * 2, 2), 16);
  return out;
}

function webCrypto(): Crypto | null {
  const c = (globalThis as { crypto?: Crypto }).crypto;
  return c && typeof c.getRandomValues === 'function' ? c : null;
}

/** The Web Crypto subtle interface, or null where the page is not a secure context. */
export function subtleOrNull(): SubtleCrypto | null {
  const c = (globalThis as { crypto?: Crypto }).crypto;
  return c && c.subtle && typeof c.subtle.deriveBits === 'function' ? c.subtle : null;
}

/** `n` bytes from the platform's secure random source (throws only when there is none at all). */
export function randomBytes(n: number): Uint8Array<ArrayBuffer> {
  const c = webCrypto();
  if (!c) throw new Error('Aucune source aléatoire sûre sur cet appareil.');
  const out = new Uint8Array(n);
  // getRandomValues refuses more than 65 536 bytes per call.
  for (let i = 0; i < n; i += 65536) c.getRandomValues(out.subarray(i, Math.min(n, i + 65536)));
  return out;
}

/** `n` random bytes as lower-case hex. */
export function randomHex(n: number): string {
  return bytesToHex(randomBytes(n));
}

/** A random version-4 UUID in canonical lower-case form. */
export function uuidV4(): string {
  const c = (globalThis as { crypto?: Crypto }).crypto;
  if (c && typeof c.randomUUID === 'function') return c.randomUUID();
  return uuidV4FromBytes(randomBytes(16));
}

/** Formats 16 random bytes as a version-4 UUID (exported for the fallback's tests). */
export function uuidV4FromBytes(b: Uint8Array): string {
  const x = Uint8Array.from(b.subarray(0, 16));
  x[6] = (x[6] & 0x0f) | 0x40;
  x[8] = (x[8] & 0x3f) | 0x80;
  const h = bytesToHex(x);
  return `${h.slice(0, 8)}-${h.slice(8, 12)}-${h.slice(12, 16)}-${h.slice(16, 20)}-${h.slice(20)}`;
}

/**
 * SHA-256 of a text's UTF-8 bytes, as lower-case hex, computed synchronously.
 * Synchronous on purpose: an IndexedDB transaction commits as soon as the code
 * awaits anything that is not one of its own requests, so a digest taken inside
 * a transaction cannot go through the asynchronous Web Crypto call.
 */
export function sha256HexSync(text: string): string {
  return bytesToHex(sha256(utf8(text)));
}

/** SHA-256 of a text or bytes as lower-case hex, Web Crypto when present. */
export async function sha256Hex(data: string | Uint8Array): Promise<string> {
  const bytes = typeof data === 'string' ? utf8(data) : Uint8Array.from(data);
  const subtle = subtleOrNull();
  if (subtle) {
    try {
      return bytesToHex(new Uint8Array(await subtle.digest('SHA-256', bytes)));
    } catch {
      // fall through to the portable digest
    }
  }
  return bytesToHex(sha256(bytes));
}

/** PBKDF2-HMAC-SHA-256 through Web Crypto. */
export async function pbkdf2Subtle(
  subtle: SubtleCrypto,
  password: Uint8Array,
  salt: Uint8Array,
  iterations: number,
  length: number,
): Promise<Uint8Array<ArrayBuffer>> {
  const key = await subtle.importKey('raw', Uint8Array.from(password), 'PBKDF2', false, ['deriveBits']);
  const bits = await subtle.deriveBits(
    { name: 'PBKDF2', hash: 'SHA-256', salt: Uint8Array.from(salt), iterations },
    key,
    length * 8,
  );
  return new Uint8Array(bits);
}

/**
 * PBKDF2-HMAC-SHA-256 in plain JavaScript. On a page it yields to the event loop so the page stays
 * responsive; in a worker (`yieldToPage` false) nothing else waits, so it runs straight through.
 */
export function pbkdf2Portable(
  password: Uint8Array,
  salt: Uint8Array,
  iterations: number,
  length: number,
  yieldToPage = true,
): Promise<Uint8Array<ArrayBuffer>> {
  if (!yieldToPage) return Promise.resolve(Uint8Array.from(pbkdf2(sha256, password, salt, { c: iterations, dkLen: length })));
  return pbkdf2Async(sha256, password, salt, { c: iterations, dkLen: length, asyncTick: 20 });
}

/**
 * PBKDF2-HMAC-SHA-256: Web Crypto when the page has it, otherwise (or when it
 * refuses the input, as some engines do for an empty password) the portable path.
 * `subtle` may be passed explicitly; null forces the portable path.
 */
export async function pbkdf2Sha256(
  password: Uint8Array,
  salt: Uint8Array,
  iterations: number,
  length: number,
  subtle: SubtleCrypto | null = subtleOrNull(),
  yieldToPage = true,
): Promise<Uint8Array<ArrayBuffer>> {
  if (subtle) {
    try {
      return await pbkdf2Subtle(subtle, password, salt, iterations, length);
    } catch {
      // portable path below
    }
  }
  return pbkdf2Portable(password, salt, iterations, length, yieldToPage);
}
