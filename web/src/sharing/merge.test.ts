import type { Compte } from '../security/accounts';
import { compteApresPremierAcces } from './merge';

const local: Compte = {
  id: 'c-1',
  identifiant: 'awa.k',
  nom_affiche: 'awa.k',
  nom_complet: 'Awa',
  role: 'operateur',
  sel_hex: 'aa',
  pin_hash_hex: 'bb',
  mot_de_passe_hash_hex: 'cc',
  actif: false,
  premier_acces: true,
  cree_le: 'x',
};
const serveur = { ...local, actif: true, role: 'gestionnaire', sel_hex: 'a2', pin_hash_hex: 'b2', mot_de_passe_hash_hex: 'c2', premier_acces: false };

describe('compteApresPremierAcces', () => {
  test('takes the salt, the hashes and the end of first access, nothing else', () => {
    expect(compteApresPremierAcces(local, serveur)).toEqual({ ...local, sel_hex: 'a2', pin_hash_hex: 'b2', mot_de_passe_hash_hex: 'c2', premier_acces: false });
  });

  test.each([
    ['another account', { ...serveur, id: 'c-2' }, local],
    ['already personalised here', serveur, { ...local, premier_acces: false }],
    ['still in first access there', { ...serveur, premier_acces: true }, local],
    ['without a salt', { ...serveur, sel_hex: '' }, local],
    ['without a PIN hash', { ...serveur, pin_hash_hex: undefined }, local],
    ['not an object', 'compte', local],
  ])('%s: nothing taken', (_l, s, l) => {
    expect(compteApresPremierAcces(l, s)).toBeNull();
  });
});
