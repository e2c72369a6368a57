import { MODULES } from '../../core/catalogue';
import type { ModuleDef } from '../../core/catalogue/types';
import type { NavigationContextValue, WidthClass, ScreenKey } from '../../ui/shellContext';
import type { Theme } from '../display/preferences';
import type { WorkingState } from './useWorkingState';
import type { DisplayPreferences } from './useDisplayPreferences';
import type { WindowLayout } from './useWindowLayout';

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

interface FrameSources {
  layout: WindowLayout;
  state: WorkingState;
  display: DisplayPreferences;
  navigation: NavigationContextValue;
  verrou: { libelles: LockLabels; verrouiller(): void };
  identifiant: string;
  moduleId: string;
  ecranOuvert(ecran: ScreenKey): boolean;
}

/** The frame's commands from the shell's state: navigation, drawers, side bar, theme and padlock. */
export function buildFrameCommands({ layout, state, display, navigation, verrou, identifiant, moduleId, ecranOuvert }: FrameSources): FrameCommands {
  const { nav, dispatch } = state;
  return {
    classe: layout.fenetre.classe,
    modeTelephone: layout.fenetre.modeTelephone,
    ecran: nav.ecran,
    moduleId,
    modules: MODULES,
    identifiant,
    theme: display.theme,
    ecranOuvert,
    ouvrir: (e, reinitialiser) => navigation.ouvrir(e, { reinitialiser }),
    ouvrirModule: navigation.ouvrirModule,
    retour: navigation.retour,
    toggleTheme: display.toggleTheme,
    verrou: verrou.libelles,
    verrouiller: verrou.verrouiller,
    tiroirModules: nav.tiroirModules,
    tiroirPlus: nav.tiroirPlus,
    basculerTiroirModules: () => dispatch({ type: 'basculer-tiroir-modules' }),
    basculerTiroirPlus: () => dispatch({ type: 'basculer-tiroir-plus' }),
    fermerTiroirs: () => dispatch({ type: 'fermer-tiroirs' }),
    barreLateraleRepliee: state.barreRepliee,
    basculerBarreLaterale: state.toggleSideBar,
  };
}
