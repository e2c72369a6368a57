// Test fixture shared by unit and browser tests: deterministic bytes, so a
// failing size can be replayed. Self-contained on purpose: browser tests send
// its source text to the page, which rebuilds the same bytes.
export function octetsPseudoAleatoires(taille: number, graine: number): Uint8Array {
  const octets = new Uint8Array(taille);
  let x = graine >>> 0 || 1;
  for (let i = 0; i < taille; i++) {
    x ^= x << 13;
    x ^= x >>> 17;
    x ^= x << 5;
    octets[i] = x & 0xff;
  }
  return octets;
}
