import { beforeEach, describe, expect, it } from 'vitest';
import { createTextStore, type TextStore } from '../../platform/textStore';
import {
  applyToDocument,
  readDisplay,
  readTheme,
  storeDisplay,
  storeTheme,
} from './preferences';

function magasin(contenu: Record<string, string> = {}): { store: TextStore; donnees: Map<string, string> } {
  const donnees = new Map(Object.entries(contenu));
  const zone = {
    getItem: (k: string) => donnees.get(k) ?? null,
    setItem: (k: string, v: string) => void donnees.set(k, v),
    removeItem: (k: string) => void donnees.delete(k),
  } as unknown as Storage;
  return { store: createTextStore(() => zone), donnees };
}

const bloque = createTextStore(() => {
  throw new Error('stockage indisponible');
});

describe('theme', () => {
  it.each([
    ['nothing stored', {}, 'A', 'clair'],
    ['device dark', { 'veldra-theme': 'sombre' }, 'A', 'sombre'],
    ['own choice wins over the device', { 'veldra-theme': 'sombre', 'veldra-theme-A': 'clair' }, 'A', 'clair'],
    ['invalid own value falls to the device', { 'veldra-theme': 'sombre', 'veldra-theme-A': 'bleu' }, 'A', 'sombre'],
    ['no account: device alone', { 'veldra-theme': 'sombre', 'veldra-theme-A': 'clair' }, null, 'sombre'],
    ['unknown device word', { 'veldra-theme': 'noir' }, null, 'clair'],
  ] as const)('%s', (_n, contenu, compte, attendu) => {
    expect(readTheme(magasin(contenu).store, compte)).toBe(attendu);
  });

  it('A dark, B never chose: B gets the device theme, A keeps its own', () => {
    const { store } = magasin();
    storeTheme(store, 'clair', 'B');
    storeTheme(store, 'sombre', 'A');
    expect(readTheme(store, 'B')).toBe('clair');
    expect(readTheme(store, 'C')).toBe('sombre');
    storeTheme(store, 'clair', 'C');
    expect(readTheme(store, 'A')).toBe('sombre');
  });

  it('an unreadable store gives the light theme', () => {
    expect(readTheme(bloque, 'A')).toBe('clair');
    expect(() => storeTheme(bloque, 'sombre', 'A')).not.toThrow();
  });
});

describe('form display', () => {
  const json = (o: unknown) => JSON.stringify(o);

  it.each([
    ['defaults outside phone mode', {}, false, [44, 8]],
    ['defaults in phone mode', {}, true, [40, 2]],
    ['height 70 clamps to 56', { 'veldra-form-affichage': json({ hauteurChampPx: 70, espacementLibellePx: 10 }) }, false, [56, 10]],
    ['gap 0 takes the default', { 'veldra-form-affichage': json({ hauteurChampPx: 48, espacementLibellePx: 0 }) }, false, [48, 8]],
    ['non-numeric gap takes the default', { 'veldra-form-affichage': json({ hauteurChampPx: 48, espacementLibellePx: 'x' }) }, false, [48, 8]],
    ['gap 30 clamps to 16, height 12 to 40', { 'veldra-form-affichage': json({ hauteurChampPx: 12, espacementLibellePx: 30 }) }, false, [40, 16]],
    ['invalid JSON counts as absent', { 'veldra-form-affichage': '{oops' }, false, [44, 8]],
    ['account copy wins', { 'veldra-form-affichage': json({ hauteurChampPx: 50, espacementLibellePx: 4 }), 'veldra-form-affichage-A': json({ hauteurChampPx: 42, espacementLibellePx: 6 }) }, false, [42, 6]],
    ['invalid account copy falls to the device', { 'veldra-form-affichage': json({ hauteurChampPx: 50, espacementLibellePx: 4 }), 'veldra-form-affichage-A': 'nope' }, false, [50, 4]],
    ['phone mode reads its own key', { 'veldra-form-affichage': json({ hauteurChampPx: 50, espacementLibellePx: 4 }) }, true, [40, 2]],
    ['personalised 44/8 stays on a phone', { 'veldra-form-affichage-android': json({ hauteurChampPx: 44, espacementLibellePx: 8, personnaliseParUtilisateur: true }) }, true, [44, 8]],
  ] as const)('%s', (_n, contenu, tel, [h, g]) => {
    expect(readDisplay(magasin(contenu).store, tel, 'A')).toEqual({ hauteurChampPx: h, espacementLibellePx: g });
  });

  it('moves an untouched 44/8 phone to 40/2 and rewrites both keys', () => {
    const { store, donnees } = magasin({
      'veldra-form-affichage-android': JSON.stringify({ hauteurChampPx: 44, espacementLibellePx: 8, versionSchema: 2 }),
    });
    expect(readDisplay(store, true, 'A')).toEqual({ hauteurChampPx: 40, espacementLibellePx: 2 });
    const attendu = { hauteurChampPx: 40, espacementLibellePx: 2, personnaliseParUtilisateur: false, versionSchema: 2 };
    expect(JSON.parse(donnees.get('veldra-form-affichage-android')!)).toEqual(attendu);
    expect(JSON.parse(donnees.get('veldra-form-affichage-android-A')!)).toEqual(attendu);
  });

  it('writes clamped values and keeps the personalisation flag', () => {
    const { store, donnees } = magasin({
      'veldra-form-affichage-A': JSON.stringify({ hauteurChampPx: 50, espacementLibellePx: 4, personnaliseParUtilisateur: true }),
    });
    expect(storeDisplay(store, { hauteurChampPx: 99, espacementLibellePx: 3 }, false, 'A')).toEqual({ hauteurChampPx: 56, espacementLibellePx: 3 });
    const attendu = { hauteurChampPx: 56, espacementLibellePx: 3, personnaliseParUtilisateur: true, versionSchema: 2 };
    expect(JSON.parse(donnees.get('veldra-form-affichage')!)).toEqual(attendu);
    expect(JSON.parse(donnees.get('veldra-form-affichage-A')!)).toEqual(attendu);
  });

  it('an unreadable store gives the defaults of the mode and ignores writes', () => {
    expect(readDisplay(bloque, true, 'A')).toEqual({ hauteurChampPx: 40, espacementLibellePx: 2 });
    expect(storeDisplay(bloque, { hauteurChampPx: 45, espacementLibellePx: 5 }, false, null)).toEqual({ hauteurChampPx: 45, espacementLibellePx: 5 });
  });
});

describe('applying to the document', () => {
  beforeEach(() => document.documentElement.removeAttribute('data-theme'));
  it('sets the theme and the metrics on the root', () => {
    applyToDocument('sombre', { hauteurChampPx: 48, espacementLibellePx: 6 });
    const r = document.documentElement;
    expect(r.getAttribute('data-theme')).toBe('sombre');
    expect(r.style.getPropertyValue('--hauteur-champ')).toBe('48px');
    expect(r.style.getPropertyValue('--espacement-libelle')).toBe('6px');
  });
});
