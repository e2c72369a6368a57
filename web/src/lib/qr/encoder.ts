// A small QR Code encoder for invitation links, with fixed choices: byte mode,
// error correction level L, versions 1 to 8, mask pattern 0, a quiet zone of
// 4 modules, and an SVG picture returned as a data URL. Nothing else of the
// standard is needed: links are short and every phone reader accepts mask 0.

/** Per version (index 0 = version 1), level L. */
interface VersionInfo {
  dataCodewords: number;
  ecPerBlock: number;
  blocks: number;
  alignment: readonly number[];
}

const VERSIONS: readonly VersionInfo[] = [
  { dataCodewords: 19, ecPerBlock: 7, blocks: 1, alignment: [] },
  { dataCodewords: 34, ecPerBlock: 10, blocks: 1, alignment: [6, 18] },
  { dataCodewords: 55, ecPerBlock: 15, blocks: 1, alignment: [6, 22] },
  { dataCodewords: 80, ecPerBlock: 20, blocks: 1, alignment: [6, 26] },
  { dataCodewords: 108, ecPerBlock: 26, blocks: 1, alignment: [6, 30] },
  { dataCodewords: 136, ecPerBlock: 18, blocks: 2, alignment: [6, 34] },
  { dataCodewords: 156, ecPerBlock: 20, blocks: 2, alignment: [6, 22, 38] },
  { dataCodewords: 194, ecPerBlock: 24, blocks: 2, alignment: [6, 24, 42] },
];

/** Level L with mask 0, already BCH-coded and masked. */
const FORMAT_BITS = 0x77c4;
/** Version information words, only versions 7 and 8 carry one. */
const VERSION_BITS: Readonly<Record<number, number>> = { 7: 0x7c94, 8: 0x85bc };

// GF(256) over 0x11D with α = 2. The antilogarithm table is doubled so that
// the sum of two logarithms needs no reduction modulo 255.
const EXP = new Uint8Array(512);
const LOG = new Uint8Array(256);
{
  let x = 1;
  for (let i = 0; i < 255; i++) {
    EXP[i] = x;
    LOG[x] = i;
    x <<= 1;
    if (x & 0x100) x ^= 0x11d;
  }
  for (let i = 255; i < 512; i++) EXP[i] = EXP[i - 255];
}

function gfMul(a: number, b: number): number {
  return a === 0 || b === 0 ? 0 : EXP[LOG[a] + LOG[b]];
}

/** Coefficients of ∏(x − α^i), i = 0 … degree − 1, highest power first, leading 1 omitted. */
function generator(degree: number): Uint8Array {
  let poly = [1];
  for (let i = 0; i < degree; i++) {
    const next = new Array<number>(poly.length + 1).fill(0);
    for (let j = 0; j < poly.length; j++) {
      next[j] ^= poly[j];
      next[j + 1] ^= gfMul(poly[j], EXP[i]);
    }
    poly = next;
  }
  return Uint8Array.from(poly.slice(1));
}

/** Remainder of data · x^ec divided by the generator: the block's EC codewords. */
function ecCodewords(data: Uint8Array, gen: Uint8Array): Uint8Array {
  const rem = new Uint8Array(gen.length);
  for (const byte of data) {
    const factor = byte ^ rem[0];
    rem.copyWithin(0, 1);
    rem[rem.length - 1] = 0;
    for (let i = 0; i < gen.length; i++) rem[i] ^= gfMul(gen[i], factor);
  }
  return rem;
}

/** The symbol: its version, side and dark modules (row-major). */
export interface QrSymbol {
  version: number;
  side: number;
  /** Number of input bytes actually encoded. */
  bytes: number;
  dark: Uint8Array;
}

/** Smallest version whose capacity holds n bytes plus mode and count; 8 when none does. */
export function qrVersionFor(byteCount: number): number {
  const i = VERSIONS.findIndex((v) => v.dataCodewords >= byteCount + 2);
  return i < 0 ? 8 : i + 1;
}

function dataCodewords(bytes: Uint8Array, info: VersionInfo): Uint8Array {
  const capacityBits = info.dataCodewords * 8;
  const bits: number[] = [];
  const push = (value: number, length: number) => {
    for (let i = length - 1; i >= 0; i--) bits.push((value >>> i) & 1);
  };
  push(0b0100, 4);
  push(bytes.length, 8);
  for (const b of bytes) push(b, 8);
  for (let i = 0; i < 4 && bits.length < capacityBits; i++) bits.push(0);
  while (bits.length % 8 !== 0) bits.push(0);
  const out = new Uint8Array(info.dataCodewords);
  let n = 0;
  for (; n < bits.length / 8; n++) {
    let byte = 0;
    for (let i = 0; i < 8; i++) byte = (byte << 1) | bits[n * 8 + i];
    out[n] = byte;
  }
  for (let pad = 0; n < out.length; n++, pad ^= 1) out[n] = pad === 0 ? 0xec : 0x11;
  return out;
}

function finalSequence(data: Uint8Array, info: VersionInfo): Uint8Array {
  const perBlock = info.dataCodewords / info.blocks;
  const gen = generator(info.ecPerBlock);
  const blocks: Uint8Array[] = [];
  const ecs: Uint8Array[] = [];
  for (let b = 0; b < info.blocks; b++) {
    const block = data.subarray(b * perBlock, (b + 1) * perBlock);
    blocks.push(block);
    ecs.push(ecCodewords(block, gen));
  }
  const out: number[] = [];
  for (let i = 0; i < perBlock; i++) for (const block of blocks) out.push(block[i]);
  for (let i = 0; i < info.ecPerBlock; i++) for (const ec of ecs) out.push(ec[i]);
  return Uint8Array.from(out);
}

/** Encodes text as a QR symbol (texts beyond 192 UTF-8 bytes are cut to fit version 8). */
export function encodeQr(text: string): QrSymbol {
  const all = new TextEncoder().encode(text);
  const version = qrVersionFor(all.length);
  const info = VERSIONS[version - 1];
  const bytes = all.subarray(0, info.dataCodewords - 2);
  const sequence = finalSequence(dataCodewords(bytes, info), info);

  const side = 17 + 4 * version;
  const dark = new Uint8Array(side * side);
  const fixed = new Uint8Array(side * side);
  const set = (r: number, c: number, on: boolean) => {
    if (r < 0 || c < 0 || r >= side || c >= side) return;
    dark[r * side + c] = on ? 1 : 0;
    fixed[r * side + c] = 1;
  };

  // Finder patterns with their separators.
  for (const [r0, c0] of [[0, 0], [0, side - 7], [side - 7, 0]]) {
    for (let dr = -1; dr <= 7; dr++) {
      for (let dc = -1; dc <= 7; dc++) {
        const ring = Math.max(Math.abs(dr - 3), Math.abs(dc - 3));
        set(r0 + dr, c0 + dc, ring !== 2 && ring !== 4);
      }
    }
  }
  for (let i = 8; i <= side - 9; i++) {
    set(6, i, i % 2 === 0);
    set(i, 6, i % 2 === 0);
  }
  for (const r of info.alignment) {
    for (const c of info.alignment) {
      if ((r === 6 && c === 6) || (r === 6 && c === side - 7) || (r === side - 7 && c === 6)) continue;
      for (let dr = -2; dr <= 2; dr++) {
        for (let dc = -2; dc <= 2; dc++) set(r + dr, c + dc, Math.max(Math.abs(dr), Math.abs(dc)) !== 1);
      }
    }
  }
  set(side - 8, 8, true);
  // Format areas: reserved now, written after masking.
  for (let i = 0; i <= 8; i++) {
    if (i === 6) continue;
    fixed[8 * side + i] = 1;
    fixed[i * side + 8] = 1;
  }
  for (let i = side - 8; i < side; i++) {
    fixed[8 * side + i] = 1;
    fixed[i * side + 8] = 1;
  }
  const versionWord = VERSION_BITS[version];
  if (versionWord !== undefined) {
    for (let i = 0; i < 18; i++) {
      const on = ((versionWord >>> i) & 1) === 1;
      const a = Math.floor(i / 3);
      const b = side - 11 + (i % 3);
      set(a, b, on);
      set(b, a, on);
    }
  }

  // Data placement in the zigzag, then mask 0 on data modules.
  let bit = 0;
  const totalBits = sequence.length * 8;
  let upwards = true;
  for (let right = side - 1; right >= 1; right -= 2) {
    if (right === 6) right = 5;
    for (let k = 0; k < side; k++) {
      const r = upwards ? side - 1 - k : k;
      for (const c of [right, right - 1]) {
        const at = r * side + c;
        if (fixed[at]) continue;
        let on = false;
        if (bit < totalBits) on = ((sequence[bit >>> 3] >>> (7 - (bit & 7))) & 1) === 1;
        bit++;
        if ((r + c) % 2 === 0) on = !on;
        dark[at] = on ? 1 : 0;
      }
    }
    upwards = !upwards;
  }

  for (let i = 0; i < 15; i++) {
    const on = ((FORMAT_BITS >>> i) & 1) === 1;
    if (i <= 5) set(i, 8, on);
    else if (i <= 7) set(i + 1, 8, on);
    else set(side - 15 + i, 8, on);
    if (i <= 7) set(8, side - 1 - i, on);
    else if (i === 8) set(8, 7, on);
    else set(8, 14 - i, on);
  }

  return { version, side, bytes: bytes.length, dark };
}

/** The SVG document of a symbol, `size` pixels square, with a 4-module quiet zone. */
export function qrSvg(symbol: QrSymbol, size: number): string {
  const m = symbol.side + 8;
  let path = '';
  for (let r = 0; r < symbol.side; r++) {
    for (let c = 0; c < symbol.side; c++) {
      if (symbol.dark[r * symbol.side + c]) path += `M${c + 4},${r + 4}h1v1h-1z`;
    }
  }
  return (
    `<svg xmlns="http://www.w3.org/2000/svg" width="${size}" height="${size}" viewBox="0 0 ${m} ${m}">` +
    `<rect width="100%" height="100%" fill="#FFFFFF"/><path d="${path}" fill="#111318"/></svg>`
  );
}

/** The QR Code of `text` as an SVG data URL, `size` pixels square (220 unless given). */
export function qrCodeDataUrl(text: string, size: number = 220): string {
  return 'data:image/svg+xml;charset=utf-8,' + encodeURIComponent(qrSvg(encodeQr(text), size));
}
