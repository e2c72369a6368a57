import { describe, expect, it } from 'vitest';
import type { Compte } from '../../security/accounts';
import { chooseStartup } from './startup';

const compte = (id: string, actif = true): Compte => ({
  id,
  identifiant: id,
  nom_affiche: id,
  nom_complet: id,
  role: 'proprietaire',
  sel_hex: '',
  pin_hash_hex: '',
  actif,
  cree_le: '',
});

const lu = (comptes: Compte[]) => ({ ok: true, message: '', comptes });
const A = compte('a');
const B = compte('b');
const R = compte('r', false);

describe('start-up choice', () => {
  it.each([
    ['no account: the assistant', lu([]), null, 'assistant', undefined],
    ['no marker: login on the first account', lu([A, B]), null, 'connexion', 'a'],
    ['marker of an active account: straight in', lu([A, B]), 'b', 'session', 'b'],
    ['marker of a revoked account: login', lu([A, R]), 'r', 'connexion', 'a'],
    ['marker of a vanished account: login', lu([A]), 'zz', 'connexion', 'a'],
  ])('%s', (_n, lecture, marqueur, etat, id) => {
    const d = chooseStartup(lecture, marqueur);
    expect(d.etat).toBe(etat);
    expect('compte' in d ? d.compte.id : undefined).toBe(id);
  });

  it('the login asks for the PIN with the start-up reason', () => {
    const d = chooseStartup(lu([A]), null);
    expect(d).toMatchObject({ etat: 'connexion', raison: 'Saisissez votre code PIN à 6 chiffres pour accéder à vos données locales.' });
  });

  it('an unreadable account table never opens the assistant', () => {
    const d = chooseStartup({ ok: false, message: 'Lecture des comptes impossible : bloquée', comptes: [] }, null);
    expect(d).toEqual({ etat: 'echec', message: 'Lecture des comptes impossible : bloquée' });
  });
});
