// The encrypted backup file: an envelope written with two-space indentation,
// so that every byte of the three arrays stands on a line of its own.
//
// The file runs to tens of megabytes for a large farm, so it is written
// straight into bytes (it is pure ASCII) rather than through JSON.stringify
// and a second UTF-8 encoding. The result is the very text
// JSON.stringify(envelope, null, 2) would give.

/** The backup envelope, members in their written order. */
export interface EnveloppeSauvegarde {
  version: 1;
  algorithme: 'AES-256-GCM';
  kdf: 'PBKDF2-SHA-256';
  iterations: number;
  sel: Uint8Array<ArrayBuffer>;
  iv: Uint8Array<ArrayBuffer>;
  /** Ciphertext followed by the 16-byte authentication tag. */
  donnees: Uint8Array<ArrayBuffer>;
}

/** What decryption needs from a parsed envelope. */
export interface EnveloppeLue {
  iterations: number;
  sel: Uint8Array<ArrayBuffer>;
  iv: Uint8Array<ArrayBuffer>;
  donnees: Uint8Array<ArrayBuffer>;
}

/** Rounds of key derivation for every new backup. */
export const ITERATIONS_SAUVEGARDE = 600000;

const encodeur = new TextEncoder();
// Number of decimal digits of each byte value.
const CHIFFRES = Uint8Array.from({ length: 256 }, (_, b) => (b >= 100 ? 3 : b >= 10 ? 2 : 1));
const ESPACE = 0x20;
const VIRGULE = 0x2c;
const LIGNE = 0x0a;
const ZERO = 0x30;

// Bytes of `[` … `]` with one element per line indented by four spaces.
function tailleTableau(octets: Uint8Array): number {
  if (octets.length === 0) return 2; // []
  let n = 2 + 4 + (4 + 2) * octets.length - 2; // "[\n", "\n  ]", indentation and ",\n" between elements
  for (let i = 0; i < octets.length; i++) n += CHIFFRES[octets[i]];
  return n;
}

function writeArray(out: Uint8Array, p: number, octets: Uint8Array): number {
  out[p++] = 0x5b; // [
  if (octets.length === 0) {
    out[p++] = 0x5d;
    return p;
  }
  out[p++] = LIGNE;
  for (let i = 0; i < octets.length; i++) {
    if (i > 0) {
      out[p++] = VIRGULE;
      out[p++] = LIGNE;
    }
    out[p++] = ESPACE;
    out[p++] = ESPACE;
    out[p++] = ESPACE;
    out[p++] = ESPACE;
    const b = octets[i];
    if (b >= 100) out[p++] = ZERO + ((b / 100) | 0);
    if (b >= 10) out[p++] = ZERO + (((b / 10) | 0) % 10);
    out[p++] = ZERO + (b % 10);
  }
  out[p++] = LIGNE;
  out[p++] = ESPACE;
  out[p++] = ESPACE;
  out[p++] = 0x5d; // ]
  return p;
}

/** The envelope as the bytes of its two-space-indented JSON text. */
export function enveloppeEnOctets(e: EnveloppeSauvegarde): Uint8Array<ArrayBuffer> {
  const tete = encodeur.encode(
    '{\n' +
      `  "version": ${JSON.stringify(e.version)},\n` +
      `  "algorithme": ${JSON.stringify(e.algorithme)},\n` +
      `  "kdf": ${JSON.stringify(e.kdf)},\n` +
      `  "iterations": ${JSON.stringify(e.iterations)},\n` +
      '  "sel": ',
  );
  const liaisonIv = encodeur.encode(',\n  "iv": ');
  const liaisonDonnees = encodeur.encode(',\n  "donnees": ');
  const fin = encodeur.encode('\n}');
  const taille =
    tete.length + tailleTableau(e.sel) + liaisonIv.length + tailleTableau(e.iv) + liaisonDonnees.length + tailleTableau(e.donnees) + fin.length;
  const out = new Uint8Array(taille);
  let p = 0;
  out.set(tete, p);
  p = writeArray(out, p + tete.length, e.sel);
  out.set(liaisonIv, p);
  p = writeArray(out, p + liaisonIv.length, e.iv);
  out.set(liaisonDonnees, p);
  p = writeArray(out, p + liaisonDonnees.length, e.donnees);
  out.set(fin, p);
  return out;
}

/** The bytes of a JSON array of numbers 0–255, or null when it is anything else. */
export function octetsDeTableau(v: unknown): Uint8Array<ArrayBuffer> | null {
  if (!Array.isArray(v)) return null;
  const out = new Uint8Array(v.length);
  for (let i = 0; i < v.length; i++) {
    const b = v[i];
    if (typeof b !== 'number' || !Number.isInteger(b) || b < 0 || b > 255) return null;
    out[i] = b;
  }
  return out;
}

/**
 * Reads the members decryption needs from a parsed envelope; `version`,
 * `algorithme` and `kdf` are not examined. Missing or zero `iterations` means
 * 600 000. Null when the envelope cannot be decrypted as it stands.
 */
export function readEnvelope(v: unknown): EnveloppeLue | null {
  if (!v || typeof v !== 'object' || Array.isArray(v)) return null;
  const e = v as Record<string, unknown>;
  const iterations = e.iterations === undefined || e.iterations === null || e.iterations === 0 ? ITERATIONS_SAUVEGARDE : e.iterations;
  if (typeof iterations !== 'number' || !Number.isSafeInteger(iterations) || iterations < 1) return null;
  const sel = octetsDeTableau(e.sel);
  const iv = octetsDeTableau(e.iv);
  const donnees = octetsDeTableau(e.donnees);
  if (!sel || !iv || !donnees) return null;
  return { iterations, sel, iv, donnees };
}
