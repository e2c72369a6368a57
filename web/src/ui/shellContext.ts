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

/** Who works and on what: the account, its rights and the organisation. */
export interface AccountContextValue {
  compte: Compte;
  permissions: Permissions;
  /** Label of the account's role ("Propriétaire", ...). */
  libelleRole: string;
  modeFormation: boolean;
  /** For display only (the home card); what a screen may do is asked of the RecordSource or the rights. */
  modeCollaborateur: boolean;
  /** Collaborator mode only: the last exchange with the master device got through. */
  enLigneWifi?: boolean;
  /** Display currency of the organisation ("FCFA", "CDF"). */
  devise: string;
  /** Effective organisation identity (defaults overlaid with the stored record). */
  structure: Structure;
  /** The organisation identity in use changed (saved, or brought back by a restore). */
  changerStructure(structure: Structure): void;
  /** Data changed: recount the modules (and run the Wi-Fi exchange on the owner's device). */
  recompter(): Promise<void>;
}

/** Where a screen may go and what it tells the shell's back stack. Stable between renders. */
export interface NavigationContextValue {
  modules: readonly ModuleDef[];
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
  /** Switch training mode on and open a module. */
  entrainerFormulaire(moduleId: string): void;
}

/** The window as the screens lay themselves out in it. */
export interface LayoutContextValue {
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

/** Everything the shell gives the screens drawn inside its frame (test fixtures and benches build one). */
export type ShellContextValue = AccountContextValue & NavigationContextValue & LayoutContextValue;

// Three contexts, so that a screen redraws only for what it reads: the window's size does not
// redraw a list, nor a recount the settings.
export const AccountContext = createContext<AccountContextValue | null>(null);
export const NavigationContext = createContext<NavigationContextValue | null>(null);
export const LayoutContext = createContext<LayoutContextValue | null>(null);

function required<T>(v: T | null, name: string): T {
  if (!v) throw new Error(`${name} hors du cadre de travail`);
  return v;
}

/** The account context; screens are only ever drawn inside the working frame. */
export function useAccount(): AccountContextValue {
  return required(useContext(AccountContext), 'useAccount');
}

export function useNavigation(): NavigationContextValue {
  return required(useContext(NavigationContext), 'useNavigation');
}

export function useLayout(): LayoutContextValue {
  return required(useContext(LayoutContext), 'useLayout');
}
