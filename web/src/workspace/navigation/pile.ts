import type { CleEcran, VueModule } from '../shellContext';

/** One place the user can come back to. `moduleId` is set only on the `module` screen. */
export interface Position {
  ecran: CleEcran;
  moduleId?: string;
}

export const TAILLE_MAX_PILE = 40;

export function memePosition(a: Position, b: Position): boolean {
  if (a.ecran !== b.ecran) return false;
  return a.ecran !== 'module' || a.moduleId === b.moduleId;
}

/** Push `depuis` when going to `vers`: nothing when both are the same place; only the last 40 stay. */
export function empiler(pile: readonly Position[], depuis: Position, vers: Position): Position[] {
  if (memePosition(depuis, vers)) return [...pile];
  const suite = [...pile, depuis];
  return suite.length > TAILLE_MAX_PILE ? suite.slice(suite.length - TAILLE_MAX_PILE) : suite;
}

/** Where a navigation wants to go. */
export type Cible =
  | { genre: 'ecran'; ecran: CleEcran; reinitialiser: boolean }
  | { genre: 'module'; moduleId: string };

/** Navigation part of the shell state. */
export interface EtatNavigation {
  ecran: CleEcran;
  moduleId: string;
  pile: Position[];
  tiroirModules: boolean;
  tiroirPlus: boolean;
  formulaireModifie: boolean;
  vue: VueModule;
  /** Navigation held back by the leave-form dialog; the dialog is open while it is set. */
  enAttente: Cible | null;
  /** Grows at every arrival on a screen: screens are redrawn afresh and the page scrolls up. */
  arrivee: number;
}

export function etatInitial(premierModule: string): EtatNavigation {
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

function positionCourante(e: EtatNavigation): Position {
  return e.ecran === 'module' ? { ecran: 'module', moduleId: e.moduleId } : { ecran: e.ecran };
}

function arriver(e: EtatNavigation, pile: Position[], vers: Position): EtatNavigation {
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

function appliquer(e: EtatNavigation, cible: Cible): EtatNavigation {
  const ici = positionCourante(e);
  if (cible.genre === 'module') {
    const vers: Position = { ecran: 'module', moduleId: cible.moduleId };
    return arriver(e, empiler(e.pile, ici, vers), vers);
  }
  const vers: Position = { ecran: cible.ecran };
  const pile = cible.reinitialiser || cible.ecran === 'accueil' ? [] : empiler(e.pile, ici, vers);
  return arriver(e, pile, vers);
}

export type ActionNavigation =
  | { type: 'naviguer'; cible: Cible }
  | { type: 'quitter-sans-enregistrer' }
  | { type: 'continuer-saisie' }
  | { type: 'depiler' }
  | { type: 'basculer-tiroir-modules' }
  | { type: 'basculer-tiroir-plus' }
  | { type: 'fermer-tiroirs' }
  | { type: 'formulaire-modifie'; modifie: boolean }
  | { type: 'vue'; vue: VueModule }
  /** A lock loses open drawers and dialogs and the unsaved form, and keeps the stack. */
  | { type: 'verrouillage' }
  /** After an unlock the home screen shows; another account starts with an empty stack. */
  | { type: 'deverrouillage'; viderPile: boolean };

export function reduireNavigation(e: EtatNavigation, a: ActionNavigation): EtatNavigation {
  switch (a.type) {
    case 'naviguer':
      if (e.ecran === 'module' && e.formulaireModifie) {
        return { ...e, tiroirModules: false, tiroirPlus: false, enAttente: a.cible };
      }
      return appliquer(e, a.cible);
    case 'quitter-sans-enregistrer':
      if (!e.enAttente) return e;
      return appliquer({ ...e, formulaireModifie: false, enAttente: null }, e.enAttente);
    case 'continuer-saisie':
      return e.enAttente ? { ...e, enAttente: null } : e;
    case 'depiler': {
      if (e.pile.length > 0) {
        const vers = e.pile[e.pile.length - 1];
        return arriver(e, e.pile.slice(0, -1), vers);
      }
      if (e.ecran !== 'accueil') return arriver(e, [], { ecran: 'accueil' });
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
      return arriver(e, a.viderPile ? [] : e.pile, { ecran: 'accueil' });
  }
}

/** What the open state of the frame looks like when Back is raised. */
export interface EtatRetour {
  dialogueQuitter: boolean;
  dialogueSauvegarde: boolean;
  conflits: boolean;
  tiroirOuvert: boolean;
  ecran: CleEcran;
}

export type ActionRetour =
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
export function choisirRetour(e: EtatRetour, demander: (niveau: 'calendrier' | 'module') => boolean): ActionRetour {
  if (demander('calendrier')) return 'consomme';
  if (e.dialogueQuitter) return 'fermer-dialogue-quitter';
  if (e.dialogueSauvegarde) return 'fermer-sauvegarde';
  if (e.conflits) return 'vider-conflits';
  if (e.tiroirOuvert) return 'fermer-tiroirs';
  if (e.ecran === 'module' && demander('module')) return 'consomme';
  return 'depiler';
}
