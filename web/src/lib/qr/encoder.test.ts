// The encoder is checked by an independent reader: the SVG is rendered to PNG
// with rsvg-convert and decoded with zbarimg (Debian zbar-tools, installed by
// scripts/setup).
import { execFileSync } from 'node:child_process';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { encodeQr, qrCodeDataUrl, qrVersionFor } from './encoder';

const PREFIX = 'data:image/svg+xml;charset=utf-8,';

function svgOf(url: string): string {
  expect(url.startsWith(PREFIX)).toBe(true);
  return decodeURIComponent(url.slice(PREFIX.length));
}

let dir = '';
beforeAll(() => {
  dir = mkdtempSync(join(tmpdir(), 'veldra-qr-'));
});
afterAll(() => rmSync(dir, { recursive: true, force: true }));

/** What a standard reader finds in the picture (pixels per side given). */
function decode(svg: string, pixels: number): string {
  const svgFile = join(dir, 'qr.svg');
  const pngFile = join(dir, 'qr.png');
  writeFileSync(svgFile, svg);
  execFileSync('rsvg-convert', ['-w', String(pixels), '-h', String(pixels), '-o', pngFile, svgFile]);
  const out = execFileSync('zbarimg', ['--quiet', '--nodbus', '--raw', '-Sbinary', pngFile]);
  // binary mode: the symbol's bytes as they are, no charset guess, no newline
  return out.toString('utf8');
}

const ascii = (n: number) => Array.from({ length: n }, (_, i) => String.fromCharCode(97 + (i % 26))).join('');

describe('qrCodeDataUrl', () => {
  test.each([
    { label: '17 bytes', text: ascii(17), version: 1 },
    { label: '18 bytes', text: ascii(18), version: 2 },
    { label: '53 bytes', text: ascii(53), version: 3 },
    { label: '54 bytes', text: ascii(54), version: 4 },
    { label: '106 bytes', text: ascii(106), version: 5 },
    { label: '134 bytes', text: ascii(134), version: 6 },
    { label: '154 bytes', text: ascii(154), version: 7 },
    { label: '192 bytes', text: ascii(192), version: 8 },
    { label: 'accented letters', text: 'Étang n°3 — récolte à Kintélé, 1 250 kg payés', version: 4 },
    { label: 'short invitation link', text: 'http://10.0.0.5:47820/rejoindre-equipe?invite=004207', version: 3 },
    { label: 'invitation link', text: 'http://192.168.1.34:47820/rejoindre-equipe?invite=004207', version: 4 },
    { label: 'long invitation link', text: 'http://192.168.100.134:47821/rejoindre-equipe?invite=918273', version: 4 },
  ])('$label: version $version, read back whole by zbarimg', ({ text, version }) => {
    const symbol = encodeQr(text);
    expect(symbol.version).toBe(version);
    const svg = svgOf(qrCodeDataUrl(text, 200));
    const m = 17 + 4 * version + 8;
    expect(svg).toContain(`viewBox="0 0 ${m} ${m}"`);
    expect(decode(svg, 10 * m)).toBe(text);
  });

  test('the invitation panel size (200 px) reads back too', () => {
    const link = 'http://192.168.1.34:47820/rejoindre-equipe?invite=004207';
    expect(decode(svgOf(qrCodeDataUrl(link, 200)), 200)).toBe(link);
  });

  test('200 bytes: version 8 holding only the first 192', () => {
    const text = ascii(200);
    expect(encodeQr(text)).toMatchObject({ version: 8, side: 49, bytes: 192 });
    expect(decode(svgOf(qrCodeDataUrl(text, 200)), 570)).toBe(text.slice(0, 192));
  });

  test('an accented letter counts two bytes', () => {
    // 16 ASCII + "é" (C3 A9) = 18 bytes: no longer fits version 1
    expect(qrVersionFor(new TextEncoder().encode(ascii(16) + 'é').length)).toBe(2);
    expect(encodeQr(ascii(16) + 'é').version).toBe(2);
    expect(encodeQr(ascii(15) + 'é').version).toBe(1);
  });

  test('size sets width and height whatever the version; the module count only changes the viewBox', () => {
    for (const text of [ascii(5), ascii(150)]) {
      const svg = svgOf(qrCodeDataUrl(text, 200));
      expect(svg).toMatch(/^<svg xmlns="http:\/\/www\.w3\.org\/2000\/svg" width="200" height="200" viewBox="0 0 \d+ \d+">/);
      expect(svg).toContain('<rect width="100%" height="100%" fill="#FFFFFF"/>');
      expect(svg).toMatch(/<path d="(M\d+,\d+h1v1h-1z)+" fill="#111318"\/><\/svg>$/);
    }
    expect(svgOf(qrCodeDataUrl('x'))).toContain('width="220" height="220"');
  });

  test('percent-encoding keeps only letters, digits and - _ . ! ~ * \' ( )', () => {
    const payload = qrCodeDataUrl('a', 200).slice(PREFIX.length);
    expect(payload).toMatch(/^[A-Za-z0-9\-_.!~*'()%]+$/);
    expect(payload).toContain('%3Csvg%20xmlns%3D%22http%3A%2F%2Fwww.w3.org');
  });

  test('the first dark module path starts at the quiet zone', () => {
    // the top-left finder's corner is dark and sits 4 modules in
    expect(svgOf(qrCodeDataUrl('a', 200))).toContain('<path d="M4,4h1v1h-1z');
  });
});
