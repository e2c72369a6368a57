import { freshDatabase } from '../core/dbTestUtil';
import { loadStructure, saveStructure, importPicture, structureParDefaut } from '../core/identity';
import { formatImage, MESSAGE_IMAGE_REFUSEE, prepareImage, tailleReduite } from './pictureImport';

const octets = (...b: (number | string)[]) => new Uint8Array(b.flatMap((x) => (typeof x === 'string' ? [...x].map((c) => c.charCodeAt(0)) : [x])));

describe('pictures taken as logo, signature or stamp', () => {
  test.each([
    ['PNG', octets(0x89, 'PNG', 0x0d, 0x0a, 0x1a, 0x0a, 0, 0, 0, 13), 'png'],
    ['JPEG', octets(0xff, 0xd8, 0xff, 0xe0, 0, 16, 'JFIF', 0, 1), 'jpeg'],
    ['WebP', octets('RIFF', 0x1a, 0, 0, 0, 'WEBPVP8L'), 'webp'],
    ['SVG', octets('<svg xmlns="http://'), null],
    ['PDF', octets('%PDF-1.7\n%âãÏÓ'), null],
    ['RIFF that is not WebP', octets('RIFF', 0x1a, 0, 0, 0, 'WAVEfmt '), null],
    ['empty', octets(), null],
  ])('%s is recognised by its first bytes', (_, debut, attendu) => {
    expect(formatImage(debut)).toBe(attendu);
  });

  test.each([
    [6000, 4000, 1200, 800],
    [4000, 6000, 800, 1200],
    [1200, 300, 1200, 300],
    [800, 600, 800, 600],
    [30000, 10, 1200, 1],
  ])('%i × %i is kept within %i × %i', (l, h, l2, h2) => {
    expect(tailleReduite(l, h)).toEqual({ largeur: l2, hauteur: h2 });
  });

  test('a file that is not a picture is refused before any decoding', async () => {
    const svg = new Blob(['<svg xmlns="http://www.w3.org/2000/svg"/>'], { type: 'image/svg+xml' });
    expect(await prepareImage(svg)).toEqual({ ok: false, message: MESSAGE_IMAGE_REFUSEE });
  });

  test('a refused picture keeps the previous one and writes nothing', async () => {
    await freshDatabase();
    const avant = { ...structureParDefaut(), afficherLogo: true, logoDataUrl: 'data:image/png;base64,iVBORw0KGgo=' };
    await saveStructure(avant, 'Admin');
    const r = await importPicture(avant, 'logo', new Blob(['texte']), 'Admin', async () => ({ ok: false, message: MESSAGE_IMAGE_REFUSEE }));
    expect(r).toEqual({ ok: false, message: MESSAGE_IMAGE_REFUSEE, structure: avant });
    expect((await loadStructure()).structure.logoDataUrl).toBe(avant.logoDataUrl);
  });
});
