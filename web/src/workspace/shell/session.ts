// The owner's session as the shell holds it: start-up, current account, lock. A pure reducer,
// so every transition can be played in a test without a browser.

import type { Compte } from '../../security/accounts';
import type { Startup } from './startup';

export interface SessionState {
  /** Start-up finished. */
  pret: boolean;
  /** Start-up could not read the accounts: this message and a retry, nothing else. */
  echec: string;
  /** Grows at every retry of the start-up. */
  tentative: number;
  comptes: Compte[];
  compte: Compte | null;
  verrouille: boolean;
  /** Subtitle of the login screen. */
  raison: string;
  /** Grows at every lock and every fresh account list: the login screen is drawn afresh. */
  verrous: number;
}

export const initialSession: SessionState = {
  pret: false,
  echec: '',
  tentative: 0,
  comptes: [],
  compte: null,
  verrouille: false,
  raison: '',
  verrous: 0,
};

export type SessionAction =
  | { type: 'demarrage'; demarrage: Startup }
  | { type: 'reessayer' }
  /** A lock: the login screen shows with its reason. */
  | { type: 'verrouiller'; raison: string }
  /** The accounts read again after a lock; an unreadable or empty list keeps the old one. */
  | { type: 'comptes-relus'; comptes: Compte[] }
  | { type: 'connecte'; compte: Compte }
  | { type: 'proprietaire-cree'; compte: Compte };

export function sessionReducer(s: SessionState, a: SessionAction): SessionState {
  switch (a.type) {
    case 'demarrage': {
      const d = a.demarrage;
      if (d.etat === 'echec') return { ...s, echec: d.message };
      if (d.etat === 'assistant') return { ...s, pret: true, echec: '' };
      return {
        ...s,
        pret: true,
        echec: '',
        comptes: d.comptes,
        compte: d.compte,
        verrouille: d.etat === 'connexion',
        raison: d.etat === 'connexion' ? d.raison : '',
      };
    }
    case 'reessayer':
      return { ...s, tentative: s.tentative + 1 };
    case 'verrouiller':
      return { ...s, verrouille: true, raison: a.raison, verrous: s.verrous + 1 };
    case 'comptes-relus':
      return a.comptes.length > 0 ? { ...s, comptes: a.comptes, verrous: s.verrous + 1 } : s;
    case 'connecte':
      return { ...s, compte: a.compte, verrouille: false, raison: '' };
    case 'proprietaire-cree':
      return { ...s, comptes: [a.compte], compte: a.compte, verrouille: false, raison: '' };
  }
}

/** What the shell draws for a session state, in order of precedence. */
export type SessionView = 'echec' | 'chargement' | 'assistant' | 'connexion' | 'travail';

export function sessionView(s: SessionState): SessionView {
  if (s.echec) return 'echec';
  if (!s.pret) return 'chargement';
  if (!s.compte) return 'assistant';
  if (s.verrouille) return 'connexion';
  return 'travail';
}
