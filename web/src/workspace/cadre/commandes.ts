import type { ModuleDef } from '../../core/catalogue/types';
import { ecranAutorise } from '../navigation/ecrans';
import type { ClasseLargeur, CleEcran, Permissions } from '../shellContext';
import type { Theme } from '../affichage/preferences';

/** What the frame's pieces (header, drawers, bars) read and call. */
export interface CommandesCadre {
  classe: ClasseLargeur;
  modeTelephone: boolean;
  ecran: CleEcran;
  moduleId: string;
  modules: readonly ModuleDef[];
  permissions: Permissions;
  modeCollaborateur: boolean;
  identifiant: string;
  theme: Theme;
  /** Screens that exist in this build; entries for the others are not shown. */
  ecranVisible(ecran: CleEcran): boolean;
  ouvrir(ecran: CleEcran, reinitialiser?: boolean): void;
  ouvrirModule(id: string): void;
  retour(): void;
  basculerTheme(): void;
  verrouiller(): void;
  tiroirModules: boolean;
  tiroirPlus: boolean;
  basculerTiroirModules(): void;
  basculerTiroirPlus(): void;
  fermerTiroirs(): void;
  barreLateraleRepliee: boolean;
  basculerBarreLaterale(): void;
}

export const estModuleActif = (c: CommandesCadre, id: string) => c.ecran === 'module' && c.moduleId === id;

/** An entry for the screen is shown when the screen exists and the account may open it. */
export function entreeVisible(c: CommandesCadre, ecran: CleEcran): boolean {
  return c.ecranVisible(ecran) && ecranAutorise(ecran, c.permissions, c.modeCollaborateur);
}
