import { createContext, useContext } from 'react';
import type { ModuleDef } from '../core/catalogue/types';
import type { Structure } from '../core/identity';
import type { Compte } from '../core/account';
import type { Permissions } from '../core/roles';

export type { Permissions };

/** Keys of the screens the shell can show. */
export type ScreenKey =
  | 'accueil'
  | 'module'
  | 'parametres'
  | 'equipe'
  | 'journal'
  | 'formation'
  | 'aide'
  | 'apropos'
  | 'graphiques';

/** What the module workspace currently shows. */
export type ModuleView = 'liste' | 'formulaire' | 'fiche';

/** Width class of the window. */
export type WidthClass = 'telephone' | 'tablette' | 'bureau';

/**
 * Levels of the Back request that a screen may consume before the shell pops its stack:
 * `calendrier` is asked first (an open date pop-up), `module` after the shell's own dialogs
 * and drawers. A handler returns true when it consumed the request.
 */
export type BackLevel = 'calendrier' | 'module';
export type BackHandler = () => boolean;

export interface OpenOptions {
  /** Empty the back stack before opening. */
  reinitialiser?: boolean;
}

/** What the shell gives the screens drawn inside its frame. */
export interface ShellContextValue {
  compte: Compte;
  permissions: Permissions;
  /** Label of the account's role ("Propriétaire", ...). */
  libelleRole: string;
  modeFormation: boolean;
  modeCollaborateur: boolean;
  /** Collaborator mode only: the last exchange with the master device got through. */
  enLigneWifi?: boolean;
  /** Display currency of the organisation ("FCFA", "CDF"). */
  devise: string;
  /** Effective organisation identity (defaults overlaid with the stored record). */
  structure: Structure;
  modules: readonly ModuleDef[];
  /** Record count per module id (training records not counted). */
  comptes: Readonly<Record<string, number>>;

  /** Open a screen (silently refused when the account lacks the right). Behind the leave-form guard. */
  ouvrir(ecran: ScreenKey, options?: OpenOptions): void;
  /** Open a module's workspace, its list searched for `recherche` when given. Behind the leave-form guard. */
  ouvrirModule(moduleId: string, options?: { recherche?: string }): void;
  /** Raise Back, as the in-window back buttons do. */
  retour(): void;
  /** Register a Back handler; returns the function that removes it. */
  intercepterRetour(niveau: BackLevel, gestionnaire: BackHandler): () => void;

  /** The workspace reports whether its form holds unsaved changes (the leave-form guard). */
  signalerFormulaireModifie(modifie: boolean): void;
  /** The workspace reports its current view (the bottom bar hides outside the list). */
  signalerVue(vue: ModuleView): void;
  /** The organisation identity in use changed (saved, or brought back by a restore). */
  changerStructure(structure: Structure): void;
  /** Data changed: recount the modules (and later run the Wi-Fi exchange). */
  recompter(): Promise<void>;
  /** Switch training mode on and open a module. */
  entrainerFormulaire(moduleId: string): void;

  modeTelephone: boolean;
  classeLargeur: WidthClass;
  /** The on-screen keyboard is open (phones only). */
  clavierOuvert: boolean;
  /**
   * Element under the shell's header where a screen may portal a sticky bar of its own
   * (see `ScreenBar`); null until the frame has mounted.
   */
  emplacementBarre: HTMLElement | null;
}

export const ShellContext = createContext<ShellContextValue | null>(null);

/** The shell context; screens are only ever drawn inside the working frame. */
export function useShell(): ShellContextValue {
  const v = useContext(ShellContext);
  if (!v) throw new Error('useShell hors du cadre de travail');
  return v;
}
