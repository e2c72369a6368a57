import { createHash, pbkdf2Sync, randomBytes as nodeRandomBytes } from 'node:crypto';
import {
  bytesToHex,
  hexToBytes,
  pbkdf2Portable,
  pbkdf2Sha256,
  pbkdf2Subtle,
  sha256Hex,
  sha256HexSync,
  subtleOrNull,
  uuidV4,
  uuidV4FromBytes,
  utf8,
} from './crypto';

const UUID_V4 = /^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/;

// Published PBKDF2-HMAC-SHA-256 vectors (RFC 7914 section 11 and the usual
// RFC 6070-style set recomputed for SHA-256).
const VECTORS: { p: string; s: string; c: number; len: number; hex: string }[] = [
  { p: 'password', s: 'salt', c: 1, len: 32, hex: '120fb6cffcf8b32c43e7225256c4f837a86548c92ccc35480805987cb70be17b' },
  { p: 'password', s: 'salt', c: 2, len: 32, hex: 'ae4d0c95af6b46d32d0adff928f06dd02a303f8ef3c251dfd6e2d85a95474c43' },
  { p: 'password', s: 'salt', c: 4096, len: 32, hex: 'c5e478d59288c841aa530db6845c4c8d962893a001ce4e11a4963873aa98134a' },
  {
    p: 'passwordPASSWORDpassword',
    s: 'saltSALTsaltSALTsaltSALTsaltSALTsalt',
    c: 4096,
    len: 40,
    hex: '348c89dbcbd32b2f32d814b8116e84cf2b17347ebc1800181c4e2a1fb8dd53e1c635518c7dac47e9',
  },
  { p: 'pass\0word', s: 'sa\0lt', c: 4096, len: 16, hex: '89b69d0516f829893c696226650a8687' },
  {
    p: 'passwd',
    s: 'salt',
    c: 1,
    len: 64,
    hex: '55ac046e56e3089fec1691c22544b605f94185216dde0465e68b9d57c20dacbc49ca9cccf179b645991664b39d77ef317c71b845b1e30bd509112041d3a19783',
  },
];

const ENGINES: { name: string; derive: (p: Uint8Array, s: Uint8Array, c: number, len: number) => Promise<Uint8Array> }[] = [
  { name: 'Web Crypto', derive: (p, s, c, len) => pbkdf2Subtle(globalThis.crypto.subtle, p, s, c, len) },
  { name: 'portable', derive: pbkdf2Portable },
];

describe.each(ENGINES)('PBKDF2-HMAC-SHA-256, $name engine', ({ derive }) => {
  test.each(VECTORS)('vector $p / $s, $c iterations, $len bytes', async ({ p, s, c, len, hex }) => {
    expect(bytesToHex(await derive(utf8(p), utf8(s), c, len))).toBe(hex);
  });

  test('agrees with Node on random salts, accented and empty secrets', async () => {
    for (const secret of ['123456', 'Mot de passe élevé ✓', '', ' espaces ']) {
      const salt = nodeRandomBytes(16);
      const expected = pbkdf2Sync(Buffer.from(secret, 'utf8'), salt, 1000, 32, 'sha256').toString('hex');
      expect(bytesToHex(await derive(utf8(secret), new Uint8Array(salt), 1000, 32))).toBe(expected);
    }
  });

  test('agrees with Node at the production cost of 600 000 iterations', async () => {
    const salt = hexToBytes('00112233445566778899aabbccddeeff')!;
    const expected = pbkdf2Sync('482913', Buffer.from(salt), 600_000, 32, 'sha256').toString('hex');
    expect(bytesToHex(await derive(utf8('482913'), salt, 600_000, 32))).toBe(expected);
  }, 120_000);
});

describe('engine choice', () => {
  afterEach(() => vi.unstubAllGlobals());

  test('without crypto.subtle and crypto.randomUUID the portable paths give the same results', async () => {
    const real = globalThis.crypto;
    const salt = utf8('sel-de-test-16o!');
    const withSubtle = bytesToHex(await pbkdf2Sha256(utf8('654321'), salt, 2000, 32));
    vi.stubGlobal('crypto', { getRandomValues: real.getRandomValues.bind(real) });
    expect(subtleOrNull()).toBeNull();
    expect(bytesToHex(await pbkdf2Sha256(utf8('654321'), salt, 2000, 32))).toBe(withSubtle);
    expect(await sha256Hex('abc')).toBe(createHash('sha256').update('abc').digest('hex'));
    const ids = new Set(Array.from({ length: 50 }, () => uuidV4()));
    expect(ids.size).toBe(50);
    for (const id of ids) expect(id).toMatch(UUID_V4);
  });

  test('a Web Crypto that refuses the input falls back to the portable engine', async () => {
    const refusing = { deriveBits: () => Promise.reject(new Error('refusé')), importKey: () => Promise.reject(new Error('refusé')) };
    const got = await pbkdf2Sha256(utf8(''), utf8('salt'), 10, 32, refusing as unknown as SubtleCrypto);
    expect(bytesToHex(got)).toBe(pbkdf2Sync('', 'salt', 10, 32, 'sha256').toString('hex'));
  });
});

describe('encodings and digests', () => {
  test('hex round trip and rejection of malformed hex', () => {
    const bytes = new Uint8Array([0, 1, 15, 16, 127, 128, 254, 255]);
    expect(bytesToHex(bytes)).toBe('00010f107f80feff');
    expect(Array.from(hexToBytes('00010F107f80FEff')!)).toEqual(Array.from(bytes));
    for (const bad of ['0', 'zz', '0g', ' 00', '00 ']) expect(hexToBytes(bad)).toBeNull();
    expect(hexToBytes('')!.length).toBe(0);
  });

  test.each(['', 'abc', 'é|ü|✓', 'x'.repeat(1000)])('SHA-256 of %j matches Node', async (text) => {
    const expected = createHash('sha256').update(text, 'utf8').digest('hex');
    expect(sha256HexSync(text)).toBe(expected);
    expect(await sha256Hex(text)).toBe(expected);
  });

  test('UUIDs built from random bytes carry the version and variant bits', () => {
    expect(uuidV4FromBytes(new Uint8Array(16).fill(0xff))).toBe('ffffffff-ffff-4fff-bfff-ffffffffffff');
    expect(uuidV4FromBytes(new Uint8Array(16))).toBe('00000000-0000-4000-8000-000000000000');
  });
});
