import { base64ToBytes, bytesToBase64, MESSAGE_BASE64_INVALIDE, textToBase64 } from './base64';
import { octetsPseudoAleatoires } from './octetsTest';

const TAILLES_LIMITES = [0, 1, 2, 3, 4, 5, 6, 49151, 49152, 49153, 49154, 98304];
const TAILLES_TIREES = Array.from(octetsPseudoAleatoires(12, 7), (o, i) => (o + 1) * (i + 1) * 97);

describe('bytesToBase64 / base64ToBytes against Node Buffer', () => {
  it.each([...TAILLES_LIMITES, ...TAILLES_TIREES])('%i bytes round-trip', (taille) => {
    const octets = octetsPseudoAleatoires(taille, taille + 11);
    const attendu = Buffer.from(octets).toString('base64');
    const encode = bytesToBase64(octets);
    expect(encode).toBe(attendu);
    expect(Buffer.from(base64ToBytes(encode)).equals(Buffer.from(octets))).toBe(true);
  });

  it('encodes several megabytes in one piece', () => {
    const octets = octetsPseudoAleatoires(6 * 1024 * 1024 + 2, 99);
    const encode = bytesToBase64(octets);
    expect(encode.length).toBe(Math.ceil(octets.length / 3) * 4);
    expect(encode).toBe(Buffer.from(octets).toString('base64'));
    expect(Buffer.from(base64ToBytes(encode)).equals(Buffer.from(octets))).toBe(true);
  });
});

describe('textToBase64', () => {
  it.each([
    '',
    'abc',
    'Fichier « été » — 1 500 FCFA',
    'poisson 🐟 et alevins',
    'demi \ud83d seul', // lone surrogate: both sides write U+FFFD
  ])('%j is encoded as UTF-8', (texte) => {
    expect(textToBase64(texte)).toBe(Buffer.from(texte, 'utf8').toString('base64'));
  });
});

describe('base64ToBytes reading rules', () => {
  const texte = (octets: Uint8Array) => Buffer.from(octets).toString('latin1');

  it.each([
    ['YWJj', 'abc'],
    ['YWJj==', 'abc'],
    ['YWI=', 'ab'],
    ['YWI', 'ab'],
    ['YQ', 'a'],
    ['Y', ''], // six bits do not make a byte
    ['YW Jj\n\r\t\f', 'abc'],
    ['YQ==YWJj', 'a'], // reading stops at the first "="
    ['', ''],
  ])('%j reads as %j', (entree, attendu) => {
    expect(texte(base64ToBytes(entree))).toBe(attendu);
  });

  it('ignores line breaks every 76 characters', () => {
    const octets = octetsPseudoAleatoires(1000, 3);
    const plein = Buffer.from(octets).toString('base64');
    const coupe = plein.replace(/.{76}/g, '$&\r\n');
    expect(Buffer.from(base64ToBytes(coupe)).equals(Buffer.from(octets))).toBe(true);
  });

  it.each(['YW*j', 'YWJj-_', 'é', 'YWJj\u00a0'])('%j is refused', (entree) => {
    expect(() => base64ToBytes(entree)).toThrow(MESSAGE_BASE64_INVALIDE);
  });
});
