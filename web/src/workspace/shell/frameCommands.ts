import type { ModuleDef } from '../../core/catalogue/types';
import { screenAllowed } from '../navigation/screens';
import type { WidthClass, ScreenKey, Permissions } from '../../ui/shellContext';
import type { Theme } from '../display/preferences';

/** What the frame's pieces (header, drawers, bars) read and call. */
export interface FrameCommands {
  classe: WidthClass;
  modeTelephone: boolean;
  ecran: ScreenKey;
  moduleId: string;
  modules: readonly ModuleDef[];
  permissions: Permissions;
  modeCollaborateur: boolean;
  identifiant: string;
  theme: Theme;
  /** Screens that exist in this build; entries for the others are not shown. */
  ecranVisible(ecran: ScreenKey): boolean;
  ouvrir(ecran: ScreenKey, reinitialiser?: boolean): void;
  ouvrirModule(id: string): void;
  retour(): void;
  toggleTheme(): void;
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
  return c.ecranVisible(ecran) && screenAllowed(ecran, c.permissions, c.modeCollaborateur);
}
