import { describe, expect, it } from 'vitest';
import type { Compte } from './accounts';
import { choixComptes, statutPin, checkLogin } from './connexion';

const compte = (identifiant: string, actif: boolean, pin: string): Compte => ({
  id: `id-${identifiant}`,
  identifiant,
  nom_affiche: identifiant,
  nom_complet: `Nom ${identifiant}`,
  role: 'operateur',
  sel_hex: 'sel',
  pin_hash_hex: `h(${pin})`,
  actif,
  cree_le: '2026-01-01T00:00:00.000Z',
});

const COMPTES = [compte('Admin', true, '123456'), compte('paul', false, '654321'), compte('awa', true, '111111')];

describe('unlock check', () => {
  it.each([
    ['empty identifiant', '  ', '123456', 'Sélectionnez ou saisissez votre identifiant.', false],
    ['short PIN', 'admin', '12345', 'Saisissez votre code PIN personnel à 6 chiffres.', false],
    ['unknown identifiant', 'zoe', '123456', 'Identifiant introuvable sur cet appareil.', false],
    ['revoked account', 'PAUL', '654321', 'Ce compte a été révoqué par le Propriétaire.', false],
    ['wrong PIN', 'admin', '000000', 'Code PIN incorrect. Veuillez réessayer.', true],
  ])('%s', async (_n, ident, pin, message, clearPin) => {
    const appels: string[] = [];
    const r = await checkLogin(COMPTES, ident, pin, async (s, _sel, h) => {
      appels.push(s);
      return h === `h(${s})`;
    });
    expect(r).toEqual({ ok: false, message, clearPin });
    // Only a wrong PIN on an active account costs a derivation.
    expect(appels.length).toBe(clearPin ? 1 : 0);
  });

  it('accepts an identifiant in another case', async () => {
    const r = await checkLogin(COMPTES, ' admin ', '123456', async (s, _sel, h) => h === `h(${s})`);
    expect(r.ok && r.compte.identifiant).toBe('Admin');
  });

  it('a failing derivation is a wrong PIN', async () => {
    const r = await checkLogin(COMPTES, 'awa', '111111', async () => {
      throw new Error('boom');
    });
    expect(r).toMatchObject({ ok: false, clearPin: true });
  });

  it('ten wrong tries in a row are all checked', async () => {
    let n = 0;
    for (let i = 0; i < 10; i++) {
      await checkLogin(COMPTES, 'awa', '999999', async () => {
        n++;
        return false;
      });
    }
    expect(n).toBe(10);
  });
});

describe('PIN status line', () => {
  it.each([
    [0, false, 'Saisissez vos 6 chiffres'],
    [3, false, '3 / 6 chiffres saisis'],
    [5, false, '5 / 6 chiffres saisis'],
    [6, false, 'PIN complet — prêt à déverrouiller'],
    [6, true, 'Vérification sécurisée…'],
  ])('%i digits, verifying %s', (n, v, texte) => expect(statutPin(n, v)).toBe(texte));
});

describe('account choice', () => {
  it.each([
    ['first active account', [compte('paul', false, '1'), compte('awa', true, '1')], 1, 'awa'],
    ['no active account: first account', [compte('paul', false, '1')], 0, 'paul'],
    ['no account', [], 0, ''],
  ])('%s', (_n, comptes, actifs, initial) => {
    const r = choixComptes(comptes);
    expect(r.actifs).toHaveLength(actifs);
    expect(r.initial).toBe(initial);
  });
});
