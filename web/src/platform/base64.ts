// Standard Base64 (A–Z, a–z, 0–9, "+", "/", "=" padding) of whole file contents.
// Exports of several megabytes pass through here: no spread of the byte array
// into a call (stack limit) and no string grown one character at a time.

const ALPHABET = 'ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/';

// One output chunk covers this many input bytes (a multiple of 3, so only the
// last chunk can carry padding).
const OCTETS_PAR_MORCEAU = 3 * 16384;

const VALEURS = (() => {
  const table = new Int16Array(128).fill(-1);
  for (let i = 0; i < ALPHABET.length; i++) table[ALPHABET.charCodeAt(i)] = i;
  return table;
})();

export const MESSAGE_BASE64_INVALIDE = 'Caractère base64 invalide';

/** Base64 of the bytes as one whole, with padding. */
export function bytesToBase64(bytes: Uint8Array): string {
  const morceaux: string[] = [];
  const codes = new Uint16Array(Math.ceil(Math.min(bytes.length, OCTETS_PAR_MORCEAU) / 3) * 4);
  for (let debut = 0; debut < bytes.length; debut += OCTETS_PAR_MORCEAU) {
    const fin = Math.min(debut + OCTETS_PAR_MORCEAU, bytes.length);
    let n = 0;
    let i = debut;
    for (; i + 2 < fin; i += 3) {
      const v = (bytes[i] << 16) | (bytes[i + 1] << 8) | bytes[i + 2];
      codes[n++] = ALPHABET.charCodeAt(v >> 18);
      codes[n++] = ALPHABET.charCodeAt((v >> 12) & 63);
      codes[n++] = ALPHABET.charCodeAt((v >> 6) & 63);
      codes[n++] = ALPHABET.charCodeAt(v & 63);
    }
    const reste = fin - i;
    if (reste > 0) {
      const v = (bytes[i] << 16) | (reste === 2 ? bytes[i + 1] << 8 : 0);
      codes[n++] = ALPHABET.charCodeAt(v >> 18);
      codes[n++] = ALPHABET.charCodeAt((v >> 12) & 63);
      codes[n++] = reste === 2 ? ALPHABET.charCodeAt((v >> 6) & 63) : 61;
      codes[n++] = 61;
    }
    morceaux.push(texteDeCodes(codes, n));
  }
  return morceaux.join('');
}

/** Base64 of a text's UTF-8 bytes. */
export function textToBase64(text: string): string {
  return bytesToBase64(new TextEncoder().encode(text));
}

/**
 * Bytes of a Base64 text, read the way the host reads it: white space is
 * ignored, reading stops at the first "=", leftover bits that do not fill a
 * byte are dropped. Any other character throws MESSAGE_BASE64_INVALIDE.
 */
export function base64ToBytes(texte: string): Uint8Array<ArrayBuffer> {
  const sortie = new Uint8Array(Math.floor((texte.length * 3) / 4));
  let n = 0;
  let accumulateur = 0;
  let bits = 0;
  for (let i = 0; i < texte.length; i++) {
    const c = texte.charCodeAt(i);
    if (c === 61) break; // "="
    if (c === 32 || c === 9 || c === 10 || c === 12 || c === 13) continue;
    const v = c < 128 ? VALEURS[c] : -1;
    if (v < 0) throw new Error(MESSAGE_BASE64_INVALIDE);
    accumulateur = ((accumulateur << 6) | v) & 0xffffff;
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      sortie[n++] = (accumulateur >> bits) & 0xff;
    }
  }
  return sortie.slice(0, n);
}

function texteDeCodes(codes: Uint16Array, n: number): string {
  // fromCharCode takes its arguments on the stack: feed it bounded slices.
  const TRANCHE = 8192;
  let texte = '';
  for (let i = 0; i < n; i += TRANCHE) {
    texte += String.fromCharCode.apply(null, codes.subarray(i, Math.min(i + TRANCHE, n)) as unknown as number[]);
  }
  return texte;
}
