import { describe, expect, it } from 'vitest';
import type { Compte } from '../../security/accounts';
import { initialSession, sessionReducer, sessionView, type SessionAction, type SessionState } from './session';

const compte = (id: string): Compte => ({
  id,
  identifiant: id,
  nom_affiche: id,
  nom_complet: id,
  role: 'proprietaire',
  sel_hex: '',
  pin_hash_hex: '',
  actif: true,
  cree_le: '',
});
const A = compte('a');
const B = compte('b');

const jouer = (actions: SessionAction[], depart: SessionState = initialSession) => actions.reduce(sessionReducer, depart);

const demarrage = {
  echec: { type: 'demarrage', demarrage: { etat: 'echec', message: 'Lecture des comptes impossible : bloquée' } },
  assistant: { type: 'demarrage', demarrage: { etat: 'assistant' } },
  connexion: { type: 'demarrage', demarrage: { etat: 'connexion', comptes: [A, B], compte: A, raison: 'Saisissez votre code PIN.' } },
  session: { type: 'demarrage', demarrage: { etat: 'session', comptes: [A, B], compte: B } },
} as const satisfies Record<string, SessionAction>;

describe('session', () => {
  it.each([
    ['nothing happened yet', [], 'chargement', null, ''],
    ['unreadable accounts', [demarrage.echec], 'echec', null, ''],
    ['no account yet', [demarrage.assistant], 'assistant', null, ''],
    ['accounts, no session marker', [demarrage.connexion], 'connexion', 'a', 'Saisissez votre code PIN.'],
    ['a running session', [demarrage.session], 'travail', 'b', ''],
    ['a retry that succeeds clears the failure', [demarrage.echec, { type: 'reessayer' }, demarrage.session], 'travail', 'b', ''],
    ['a retry that fails again keeps the failure', [demarrage.echec, { type: 'reessayer' }, demarrage.echec], 'echec', null, ''],
    ['the owner created by the assistant works at once', [demarrage.assistant, { type: 'proprietaire-cree', compte: A }], 'travail', 'a', ''],
    ['a lock shows the login with its reason', [demarrage.session, { type: 'verrouiller', raison: 'Session verrouillée.' }], 'connexion', 'b', 'Session verrouillée.'],
    ['an unlock by another account switches the account', [demarrage.connexion, { type: 'connecte', compte: B }], 'travail', 'b', ''],
  ] as const)('%s', (_n, actions, vue, compteId, raison) => {
    const s = jouer([...actions]);
    expect(sessionView(s)).toBe(vue);
    expect(s.compte?.id ?? null).toBe(compteId);
    expect(s.raison).toBe(raison);
  });

  it('counts retries and redraws the login at every lock and every fresh account list', () => {
    const s = jouer([demarrage.echec, { type: 'reessayer' }, { type: 'reessayer' }]);
    expect(s.tentative).toBe(2);
    const verrouillee = jouer([demarrage.session, { type: 'verrouiller', raison: 'x' }]);
    expect(verrouillee.verrous).toBe(1);
    const relue = sessionReducer(verrouillee, { type: 'comptes-relus', comptes: [A] });
    expect(relue.comptes).toEqual([A]);
    expect(relue.verrous).toBe(2);
  });

  it('an empty account list read after a lock keeps the accounts it had', () => {
    const verrouillee = jouer([demarrage.session, { type: 'verrouiller', raison: 'x' }]);
    expect(sessionReducer(verrouillee, { type: 'comptes-relus', comptes: [] })).toBe(verrouillee);
  });
});
