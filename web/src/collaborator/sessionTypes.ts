// What the collaborator's session says and the shapes it works with: its messages, its state,
// what the workspace asks it to write and what it answers, and what it is built from.
import type { Structure } from '../core/identity';
import type { TextStore } from '../platform/textStore';
import type { ClientWifi, Corps, OperationWifi } from './http';
import type { CopieTravail } from './queue';

export const MSG_SESSION_INACTIVE = 'Session Wi-Fi non active.';
export const MSG_REVOQUE_ECRITURE = 'Session révoquée ou expirée par le Propriétaire.';
export const MSG_REVOQUE_REFRESH = 'Votre session a été révoquée ou a expiré.';
export const MSG_REVOQUE_REJEU = 'Session révoquée ou expirée.';
export const MSG_HORS_LIGNE_ECRITURE = 'Hors ligne : opération mise en brouillon local et sera synchronisée au retour du Wi-Fi.';
export const MSG_FILE_INDISPONIBLE =
  "Hors ligne, et cet appareil ne peut pas garder l'opération en attente (stockage plein ou bloqué). Vérifiez la liste au retour du Wi-Fi avant de la refaire.";
export const MSG_CONFLIT_ECRITURE = 'Conflit de version détecté (HTTP 409) : choisissez la version à conserver.';
export const MSG_REFUS_ECRITURE = "Action refusée par l'appareil maître.";
export const MSG_DECONNEXION = "Vous avez été déconnecté de l'équipe.";
export const MSG_FIN_INACTIVITE = "Session Wi-Fi expirée après 5 minutes d'inactivité.";
export const MSG_FIN_ARRIERE_PLAN = "Session Wi-Fi fermée après 5 minutes d'inactivité.";

/** A pending conflict raised by a 409 answer (`source` "wifi"). */
export interface ConflitWifi {
  table: string;
  id: string;
  local: Corps;
  distant: Corps;
  source: 'wifi';
}

/** What the workspace asks to write. */
export interface DemandeEcriture {
  type: 'upsert' | 'delete';
  table: string;
  record?: Corps;
  id?: string;
  base_version?: number;
}

export interface ResultatEcriture {
  ok: boolean;
  record?: Corps;
  horsLigne?: boolean;
  conflit?: boolean;
  message: string;
}

export interface EtatCollab {
  jeton: string | null;
  /** The signed-in account (public copy), null on the join screen. */
  compte: Corps | null;
  structure: Structure;
  /** The working copy, null while signed out. */
  tables: CopieTravail | null;
  enLigne: boolean;
  /** First message of the join screen (revocation, logout). */
  messageRejoindre: string;
  /** Operations waiting for the master, oldest first (the one being sent left out). */
  enAttente: readonly OperationWifi[];
}

export interface DependancesCollab {
  client: ClientWifi;
  /** Preference store: the offline queue. */
  prefs: TextStore;
  /** Session store: the token. */
  jetons: TextStore;
  /** Receives the conflicts raised by a write or a replay. */
  addConflicts(conflits: ConflitWifi[]): void;
  maintenant?: () => string;
  uuid?: () => string;
  /** Starts a repeating timer; returns its stop function. */
  repeter?: (fn: () => void, ms: number) => () => void;
}
