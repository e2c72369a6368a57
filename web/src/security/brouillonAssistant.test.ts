import { describe, expect, it } from 'vitest';
import { createTextStore } from '../platform/textStore';
import { CLE_BROUILLON_ASSISTANT, writeAssistantDraft, readAssistantDraft, pinDigits, SAISIE_INITIALE } from './brouillonAssistant';

function magasin(initial?: string) {
  const m = new Map<string, string>();
  if (initial !== undefined) m.set(CLE_BROUILLON_ASSISTANT, initial);
  const zone = { getItem: (k: string) => m.get(k) ?? null, setItem: (k: string, v: string) => void m.set(k, v), removeItem: (k: string) => void m.delete(k) };
  return { store: createTextStore(() => zone as unknown as Storage), m };
}

describe('assistant draft', () => {
  it.each([
    ['absent', undefined, SAISIE_INITIALE],
    ['unreadable', '{pas du json', SAISIE_INITIALE],
    ['a list', '[1,2]', SAISIE_INITIALE],
    ['step as text', '{"etape":"2","identifiant":"Admin"}', { ...SAISIE_INITIALE, etape: 2, identifiant: 'Admin' }],
    ['unknown step ignored', '{"etape":7,"villeSignature":"Pointe-Noire"}', { ...SAISIE_INITIALE, villeSignature: 'Pointe-Noire' }],
    ['numbers become text', '{"nomOrganisme":42,"paysCode":"GA"}', { ...SAISIE_INITIALE, nomOrganisme: '42', paysCode: 'GA' }],
    ['unknown country: the initial one', '{"paysCode":"FR","identifiant":"Admin"}', { ...SAISIE_INITIALE, identifiant: 'Admin' }],
  ])('%s', (_n, brut, attendu) => {
    expect(readAssistantDraft(magasin(brut).store)).toEqual(attendu);
  });

  it('round-trips every field and never holds a PIN', () => {
    const { store, m } = magasin();
    const s = { ...SAISIE_INITIALE, etape: 2 as const, identifiant: 'Admin', nomOrganisme: 'Ferme Loufoulakari', signataireNom: 'Jeanne' };
    writeAssistantDraft(store, s);
    expect(readAssistantDraft(store)).toEqual(s);
    expect(Object.keys(JSON.parse(m.get(CLE_BROUILLON_ASSISTANT)!)).sort()).toEqual(
      ['etape', 'identifiant', 'nomOrganisme', 'paysCode', 'signataireFonction', 'signataireNom', 'villeSignature'],
    );
  });
});

describe('PIN typing', () => {
  it.each([
    ['12a34b56', '123456'],
    ['1234567', '123456'],
    ['abc', ''],
    [' 0 0 1', '001'],
    ['١٢٣', ''],
  ])('%s → %s', (saisie, attendu) => expect(pinDigits(saisie)).toBe(attendu));
});
