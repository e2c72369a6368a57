import { useCallback, useEffect, useReducer, useRef, useState, type Dispatch } from 'react';
import { MODULES } from '../../core/catalogue';
import { clearConflicts, conflitsEnAttente } from '../../merge/pendingConflicts';
import type { BackHandler, BackLevel, ModuleView } from '../../ui/shellContext';
import { chooseBack, initialNavigation, navigationReducer, type NavigationAction, type NavigationState } from '../navigation/stack';

/**
 * What the working frame keeps across a lock: the navigation and its Back handlers, training mode
 * and the side bar's state. Held above the sign-in screens, so that unlocking finds them as they were.
 */
export interface WorkingState {
  nav: NavigationState;
  dispatch: Dispatch<NavigationAction>;
  retour(): void;
  interceptBack(niveau: BackLevel, g: BackHandler): () => void;
  reportFormDirty(modifie: boolean): void;
  reportView(vue: ModuleView): void;
  formation: boolean;
  setFormation(on: boolean): void;
  barreRepliee: boolean;
  toggleSideBar(): void;
}

export function useWorkingState(): WorkingState {
  const [nav, dispatch] = useReducer(navigationReducer, MODULES[0].id, initialNavigation);
  const [formation, setFormation] = useState(false);
  const [barreRepliee, setBarreRepliee] = useState(false);
  const handlers = useRef<Record<BackLevel, BackHandler[]>>({ calendrier: [], module: [] });
  const current = useRef<NavigationState>(nav);
  current.current = nav;

  const retour = useCallback(() => {
    const n = current.current;
    const ask = (niveau: BackLevel) => {
      const list = handlers.current[niveau];
      for (let i = list.length - 1; i >= 0; i--) if (list[i]()) return true;
      return false;
    };
    const action = chooseBack(
      { dialogueQuitter: n.enAttente !== null, dialogueSauvegarde: false, conflits: conflitsEnAttente().length > 0, tiroirOuvert: n.tiroirModules || n.tiroirPlus, ecran: n.ecran },
      ask,
    );
    if (action === 'fermer-dialogue-quitter') dispatch({ type: 'continuer-saisie' });
    else if (action === 'vider-conflits') clearConflicts();
    else if (action === 'fermer-tiroirs') dispatch({ type: 'fermer-tiroirs' });
    else if (action === 'depiler') dispatch({ type: 'depiler' });
  }, []);

  const interceptBack = useCallback((niveau: BackLevel, g: BackHandler) => {
    handlers.current[niveau].push(g);
    return () => {
      handlers.current[niveau] = handlers.current[niveau].filter((x) => x !== g);
    };
  }, []);

  // Stable, so that the screens' effects which report to the shell run only when what they report changes.
  const reportFormDirty = useCallback((modifie: boolean) => dispatch({ type: 'formulaire-modifie', modifie }), []);
  const reportView = useCallback((vue: ModuleView) => dispatch({ type: 'vue', vue }), []);
  const toggleSideBar = useCallback(() => setBarreRepliee((v) => !v), []);

  // Every arrival on a screen starts at the top (the home screen, drawn afresh, counts again).
  useEffect(() => {
    if (nav.arrivee === 0) return;
    window.scrollTo(0, 0);
  }, [nav.arrivee]);

  return { nav, dispatch, retour, interceptBack, reportFormDirty, reportView, formation, setFormation, barreRepliee, toggleSideBar };
}
