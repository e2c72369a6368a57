import { pbkdf2Sync } from 'node:crypto';
import { constantTimeEqual, hashSecret, newSaltHex, verifySecret } from './credentials';

describe('salts', () => {
  test.each([16, 1, 32])('newSaltHex(%i) gives that many random bytes in lower-case hex', (n) => {
    const a = newSaltHex(n);
    expect(a).toMatch(new RegExp(`^[0-9a-f]{${2 * n}}$`));
    if (n >= 16) expect(newSaltHex(n)).not.toBe(a);
  });

  test('defaults to 16 bytes', () => {
    expect(newSaltHex()).toHaveLength(32);
  });
});

describe('hashSecret', () => {
  const sel = '0f1e2d3c4b5a69788796a5b4c3d2e1f0';

  test.each([
    ['Web Crypto', undefined],
    ['portable', null],
  ] as const)('%s engine: the salt is the decoded bytes, the secret is taken as typed', async (_n, subtle) => {
    for (const secret of ['000000', ' 123456', 'Élodie-2026']) {
      const expected = pbkdf2Sync(Buffer.from(secret, 'utf8'), Buffer.from(sel, 'hex'), 500, 32, 'sha256').toString('hex');
      expect(await hashSecret(secret, sel, 500, subtle)).toBe(expected);
    }
  });

  test('defaults to 600 000 iterations', async () => {
    const expected = pbkdf2Sync('246810', Buffer.from(sel, 'hex'), 600_000, 32, 'sha256').toString('hex');
    expect(await hashSecret('246810', sel)).toBe(expected);
  }, 60_000);

  test.each(['abc', 'zz00', '0f1e '])('rejects the malformed salt %j', async (bad) => {
    await expect(hashSecret('1', bad, 1)).rejects.toThrow('Sel hexadécimal invalide.');
  });

  test('rejects a non-positive iteration count', async () => {
    await expect(hashSecret('1', sel, 0)).rejects.toThrow();
  });
});

describe('verifySecret', () => {
  const sel = 'aa'.repeat(16);

  test('accepts the right secret and refuses everything else without throwing', async () => {
    const stored = await hashSecret('135790', sel, 100);
    const cases: [string, string, string, boolean][] = [
      ['135790', sel, stored, true],
      ['135791', sel, stored, false],
      ['135790', 'bb'.repeat(16), stored, false],
      ['135790', 'not-hex', stored, false],
      ['135790', sel, stored.toUpperCase(), false],
      ['135790', sel, '', false],
    ];
    for (const [secret, salt, expected, ok] of cases) expect(await verifySecret(secret, salt, expected, 100)).toBe(ok);
  });

  test('constantTimeEqual compares whole texts', () => {
    expect(constantTimeEqual('abc', 'abc')).toBe(true);
    expect(constantTimeEqual('abc', 'abd')).toBe(false);
    expect(constantTimeEqual('abc', 'abcd')).toBe(false);
  });
});
