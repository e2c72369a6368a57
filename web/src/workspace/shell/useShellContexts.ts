import { useCallback, useMemo, useState } from 'react';
import { MODULES, moduleParId } from '../../core/catalogue';
import type { Compte } from '../../core/account';
import type { Structure } from '../../core/identity';
import { permissionsFor, roleLabel } from '../../core/roles';
import type { AccountContextValue, LayoutContextValue, NavigationContextValue, OpenOptions, ScreenKey } from '../../ui/shellContext';
import { FILTRE_TOUS } from '../module/listRules';
import { recallView, rememberView } from '../module/viewMemory';
import { PRESENT_SCREENS } from '../navigation/screens';
import type { WorkingState } from './useWorkingState';
import type { WindowLayout } from './useWindowLayout';

/** What a subtree (the owner's or a collaborator's) tells the working frame about its session. */
export interface WorkingSession {
  compte: Compte;
  structure: Structure;
  changerStructure(structure: Structure): void;
  recompter(): Promise<void>;
  /** Whether the account may open the screen here (the owner's rights, or a collaborator's page). */
  allowed(ecran: ScreenKey, permissions: AccountContextValue['permissions']): boolean;
  /** Shown on the home card only. */
  modeCollaborateur: boolean;
  enLigneWifi?: boolean;
}

/** The three context values of the working frame, each changing only with what it holds. */
export function useShellContexts(session: WorkingSession, state: WorkingState, layout: WindowLayout) {
  const { compte, structure, changerStructure, recompter, allowed, modeCollaborateur, enLigneWifi } = session;
  const { dispatch, retour, interceptBack, reportFormDirty, reportView, formation, setFormation } = state;
  const [emplacementBarre, setEmplacementBarre] = useState<HTMLElement | null>(null);
  const permissions = useMemo(() => permissionsFor(compte.role), [compte.role]);

  const account = useMemo<AccountContextValue>(
    () => ({
      compte,
      permissions,
      libelleRole: roleLabel(compte.role),
      modeFormation: formation,
      modeCollaborateur,
      enLigneWifi,
      devise: structure.devise,
      structure,
      changerStructure,
      recompter,
    }),
    [compte, permissions, formation, modeCollaborateur, enLigneWifi, structure, changerStructure, recompter],
  );

  const openScreen = useCallback(
    (ecran: ScreenKey, options?: OpenOptions) => {
      if (!PRESENT_SCREENS.has(ecran) || !allowed(ecran, permissions)) return;
      dispatch({ type: 'naviguer', cible: { genre: 'ecran', ecran, reinitialiser: options?.reinitialiser === true } });
    },
    [allowed, permissions, dispatch],
  );

  const openModule = useCallback(
    (id: string, options?: { recherche?: string }) => {
      const cible = moduleParId(id) ?? MODULES[0];
      // the list reads its search from the view memory when it opens
      if (options?.recherche !== undefined) rememberView(cible.id, { recherche: options.recherche, filtreStatut: FILTRE_TOUS, scrollY: 0 }, recallView(cible));
      dispatch({ type: 'naviguer', cible: { genre: 'module', moduleId: cible.id } });
    },
    [dispatch],
  );

  const navigation = useMemo<NavigationContextValue>(
    () => ({
      modules: MODULES,
      ouvrir: openScreen,
      ouvrirModule: openModule,
      retour,
      intercepterRetour: interceptBack,
      signalerFormulaireModifie: reportFormDirty,
      signalerVue: reportView,
      entrainerFormulaire: (id) => {
        setFormation(true);
        openModule(id);
      },
    }),
    [openScreen, openModule, retour, interceptBack, reportFormDirty, reportView, setFormation],
  );

  const { fenetre, clavier } = layout;
  const windowValue = useMemo<LayoutContextValue>(
    () => ({ modeTelephone: fenetre.modeTelephone, classeLargeur: fenetre.classe, clavierOuvert: clavier, emplacementBarre }),
    [fenetre.modeTelephone, fenetre.classe, clavier, emplacementBarre],
  );

  return { account, navigation, layout: windowValue, setEmplacementBarre };
}
