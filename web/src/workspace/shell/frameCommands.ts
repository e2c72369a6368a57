import type { ModuleDef } from '../../core/catalogue/types';
import type { WidthClass, ScreenKey } from '../../ui/shellContext';
import type { Theme } from '../display/preferences';

/** What the padlock says: signing out of the Wi-Fi session on a collaborator's page, locking elsewhere. */
export interface LockLabels {
  bouton: string;
  bulle: string;
  tiroir: string;
  tiroirCourt: string;
}

export const LOCK_LABELS: LockLabels = { bouton: 'Verrouiller la session', bulle: 'Verrouiller', tiroir: 'Verrouiller la session', tiroirCourt: 'Verrouiller' };
export const WIFI_SIGN_OUT_LABELS: LockLabels = {
  bouton: 'Déconnecter la session Wi-Fi',
  bulle: 'Déconnexion',
  tiroir: 'Déconnexion Wi-Fi',
  tiroirCourt: 'Déconnexion Wi-Fi',
};

/** What the frame's pieces (header, drawers, bars) read and call. */
export interface FrameCommands {
  classe: WidthClass;
  modeTelephone: boolean;
  ecran: ScreenKey;
  moduleId: string;
  modules: readonly ModuleDef[];
  identifiant: string;
  theme: Theme;
  /** The screen exists in this build and the account may open it here: its entries show. */
  ecranOuvert(ecran: ScreenKey): boolean;
  ouvrir(ecran: ScreenKey, reinitialiser?: boolean): void;
  ouvrirModule(id: string): void;
  retour(): void;
  toggleTheme(): void;
  verrou: LockLabels;
  verrouiller(): void;
  tiroirModules: boolean;
  tiroirPlus: boolean;
  basculerTiroirModules(): void;
  basculerTiroirPlus(): void;
  fermerTiroirs(): void;
  barreLateraleRepliee: boolean;
  basculerBarreLaterale(): void;
}

export const isModuleActive = (c: FrameCommands, id: string) => c.ecran === 'module' && c.moduleId === id;

/** An entry for the screen is shown when the screen exists and the account may open it. */
export function entryVisible(c: FrameCommands, ecran: ScreenKey): boolean {
  return c.ecranOuvert(ecran);
}
