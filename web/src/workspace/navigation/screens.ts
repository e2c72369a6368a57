import type { ScreenKey, Permissions } from '../../ui/shellContext';

export interface ScreenDefinition {
  titre: string;
  /** Phones show the sticky contextual bar above the screen. */
  barreContextuelle: boolean;
  /** Phones show the bottom navigation bar. */
  barreBas: boolean;
  /** The contextual bar carries the "Accueil" button. */
  boutonAccueil: boolean;
  /** Permission the account needs; such screens also stay closed in collaborator mode. */
  droit?: keyof Permissions;
}

export const SCREENS: Readonly<Record<ScreenKey, ScreenDefinition>> = {
  accueil: { titre: 'Tableau de bord', barreContextuelle: false, barreBas: true, boutonAccueil: false },
  module: { titre: 'Module métier', barreContextuelle: false, barreBas: true, boutonAccueil: true },
  parametres: { titre: 'Paramètres', barreContextuelle: true, barreBas: false, boutonAccueil: true, droit: 'peutGererParametres' },
  equipe: { titre: 'Équipe & Wi-Fi local', barreContextuelle: true, barreBas: false, boutonAccueil: true, droit: 'peutGererEquipe' },
  journal: { titre: "Journal d'audit SHA-256", barreContextuelle: true, barreBas: false, boutonAccueil: true, droit: 'peutVoirAudit' },
  formation: { titre: 'Formation hors ligne', barreContextuelle: true, barreBas: false, boutonAccueil: true },
  aide: { titre: 'Aide interactive', barreContextuelle: true, barreBas: false, boutonAccueil: true },
  apropos: { titre: 'À propos', barreContextuelle: true, barreBas: false, boutonAccueil: true },
  graphiques: { titre: 'Graphiques de la ferme', barreContextuelle: true, barreBas: false, boutonAccueil: true },
};

/** Screens that exist in this build; navigation entries for the others are not shown. */
export const PRESENT_SCREENS: ReadonlySet<ScreenKey> = new Set<ScreenKey>(['accueil', 'module', 'parametres', 'equipe', 'journal', 'formation', 'aide', 'apropos', 'graphiques']);

/** Whether the account may open the screen on this device; refusals are silent. */
export function screenAllowed(ecran: ScreenKey, permissions: Permissions): boolean {
  const droit = SCREENS[ecran].droit;
  return !droit || permissions[droit];
}

/** On a collaborator's page the screens that need a right stay closed: they manage the owner's device. */
export function collaboratorScreenAllowed(ecran: ScreenKey): boolean {
  return !SCREENS[ecran].droit;
}
