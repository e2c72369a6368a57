import type { ScreenKey, ModuleView } from '../../ui/shellContext';

/** One place the user can come back to. `moduleId` is set only on the `module` screen. */
export interface Position {
  ecran: ScreenKey;
  moduleId?: string;
}

export const MAX_STACK_SIZE = 40;

export function samePosition(a: Position, b: Position): boolean {
  if (a.ecran !== b.ecran) return false;
  return a.ecran !== 'module' || a.moduleId === b.moduleId;
}

/** Push `depuis` when going to `vers`: nothing when both are the same place; only the last 40 stay. */
export function pushOrigin(pile: readonly Position[], depuis: Position, vers: Position): Position[] {
  if (samePosition(depuis, vers)) return [...pile];
  const suite = [...pile, depuis];
  return suite.length > MAX_STACK_SIZE ? suite.slice(suite.length - MAX_STACK_SIZE) : suite;
}

/** Where a navigation wants to go. */
export type Target =
  | { genre: 'ecran'; ecran: ScreenKey; reinitialiser: boolean }
  | { genre: 'module'; moduleId: string };

/** Navigation part of the shell state. */
export interface NavigationState {
  ecran: ScreenKey;
  moduleId: string;
  pile: Position[];
  tiroirModules: boolean;
  tiroirPlus: boolean;
  formulaireModifie: boolean;
  vue: ModuleView;
  /** Navigation held back by the leave-form dialog; the dialog is open while it is set. */
  enAttente: Target | null;
  /** Grows at every arrival on a screen: screens are redrawn afresh and the page scrolls up. */
  arrivee: number;
}

export function initialNavigation(premierModule: string): NavigationState {
  return {
    ecran: 'accueil',
    moduleId: premierModule,
    pile: [],
    tiroirModules: false,
    tiroirPlus: false,
    formulaireModifie: false,
    vue: 'liste',
    enAttente: null,
    arrivee: 0,
  };
}

function currentPosition(e: NavigationState): Position {
  return e.ecran === 'module' ? { ecran: 'module', moduleId: e.moduleId } : { ecran: e.ecran };
}

function arrive(e: NavigationState, pile: Position[], vers: Position): NavigationState {
  return {
    ...e,
    pile,
    ecran: vers.ecran,
    moduleId: vers.moduleId ?? e.moduleId,
    tiroirModules: false,
    tiroirPlus: false,
    formulaireModifie: false,
    vue: 'liste',
    enAttente: null,
    arrivee: e.arrivee + 1,
  };
}

function applyTarget(e: NavigationState, cible: Target): NavigationState {
  const ici = currentPosition(e);
  if (cible.genre === 'module') {
    const vers: Position = { ecran: 'module', moduleId: cible.moduleId };
    return arrive(e, pushOrigin(e.pile, ici, vers), vers);
  }
  const vers: Position = { ecran: cible.ecran };
  const pile = cible.reinitialiser || cible.ecran === 'accueil' ? [] : pushOrigin(e.pile, ici, vers);
  return arrive(e, pile, vers);
}

export type NavigationAction =
  | { type: 'naviguer'; cible: Target }
  | { type: 'quitter-sans-enregistrer' }
  | { type: 'continuer-saisie' }
  | { type: 'depiler' }
  | { type: 'basculer-tiroir-modules' }
  | { type: 'basculer-tiroir-plus' }
  | { type: 'fermer-tiroirs' }
  | { type: 'formulaire-modifie'; modifie: boolean }
  | { type: 'vue'; vue: ModuleView }
  /** A lock loses open drawers and dialogs and the unsaved form, and keeps the stack. */
  | { type: 'verrouillage' }
  /** After an unlock the home screen shows; another account starts with an empty stack. */
  | { type: 'deverrouillage'; viderPile: boolean };

export function navigationReducer(e: NavigationState, a: NavigationAction): NavigationState {
  switch (a.type) {
    case 'naviguer':
      if (e.ecran === 'module' && e.formulaireModifie) {
        return { ...e, tiroirModules: false, tiroirPlus: false, enAttente: a.cible };
      }
      return applyTarget(e, a.cible);
    case 'quitter-sans-enregistrer':
      if (!e.enAttente) return e;
      return applyTarget({ ...e, formulaireModifie: false, enAttente: null }, e.enAttente);
    case 'continuer-saisie':
      return e.enAttente ? { ...e, enAttente: null } : e;
    case 'depiler': {
      if (e.pile.length > 0) {
        const vers = e.pile[e.pile.length - 1];
        return arrive(e, e.pile.slice(0, -1), vers);
      }
      if (e.ecran !== 'accueil') return arrive(e, [], { ecran: 'accueil' });
      return e;
    }
    case 'basculer-tiroir-modules':
      return { ...e, tiroirModules: !e.tiroirModules, tiroirPlus: false };
    case 'basculer-tiroir-plus':
      return { ...e, tiroirPlus: !e.tiroirPlus, tiroirModules: false };
    case 'fermer-tiroirs':
      return e.tiroirModules || e.tiroirPlus ? { ...e, tiroirModules: false, tiroirPlus: false } : e;
    case 'formulaire-modifie':
      return e.formulaireModifie === a.modifie ? e : { ...e, formulaireModifie: a.modifie };
    case 'vue':
      return e.vue === a.vue ? e : { ...e, vue: a.vue };
    case 'verrouillage':
      return { ...e, tiroirModules: false, tiroirPlus: false, enAttente: null, formulaireModifie: false, vue: 'liste' };
    case 'deverrouillage':
      return arrive(e, a.viderPile ? [] : e.pile, { ecran: 'accueil' });
  }
}

/** What the open state of the frame looks like when Back is raised. */
export interface BackState {
  dialogueQuitter: boolean;
  dialogueSauvegarde: boolean;
  conflits: boolean;
  tiroirOuvert: boolean;
  ecran: ScreenKey;
}

export type BackAction =
  | 'consomme'
  | 'fermer-dialogue-quitter'
  | 'fermer-sauvegarde'
  | 'vider-conflits'
  | 'fermer-tiroirs'
  | 'depiler';

/**
 * Back, first applicable step wins: calendar pop-up, leave-form dialog, backup dialog,
 * conflict queue, drawers, the module workspace, then the stack.
 * `demander` asks the screen's handler of a level and tells whether it consumed the request.
 */
export function chooseBack(e: BackState, demander: (niveau: 'calendrier' | 'module') => boolean): BackAction {
  if (demander('calendrier')) return 'consomme';
  if (e.dialogueQuitter) return 'fermer-dialogue-quitter';
  if (e.dialogueSauvegarde) return 'fermer-sauvegarde';
  if (e.conflits) return 'vider-conflits';
  if (e.tiroirOuvert) return 'fermer-tiroirs';
  if (e.ecran === 'module' && demander('module')) return 'consomme';
  return 'depiler';
}
