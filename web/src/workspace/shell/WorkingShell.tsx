import type { ReactNode } from 'react';
import { MODULES, moduleParId } from '../../core/catalogue';
import type { RecordSource } from '../../core/recordSource';
import type { Resolveur } from '../../merge/ConflictDialog';
import type { WifiOwner } from '../../sharing/useWifiOwner';
import { LoadBoundary } from '../../ui/LoadBoundary';
import { RecordSourceContext } from '../../ui/recordSource';
import { AccountContext, LayoutContext, NavigationContext } from '../../ui/shellContext';
import { PRESENT_SCREENS } from '../navigation/screens';
import { FirstScreen } from './FirstScreen';
import { buildFrameCommands, type LockLabels } from './frameCommands';
import type { WorkingState } from './useBackStack';
import type { DisplayPreferences } from './useDisplayPreferences';
import { useShellContexts, type WorkingSession } from './useShellContexts';
import type { WindowLayout } from './useWindowLayout';
import { ConflictDialogPart, CurrentScreenPart, FramePart } from './workingParts';

const ignore = () => {};

interface Props {
  session: WorkingSession;
  state: WorkingState;
  layout: WindowLayout;
  display: DisplayPreferences;
  /** The record source chosen at start-up. */
  records: RecordSource;
  verrou: { libelles: LockLabels; verrouiller(): void };
  /** A banner above everything (the collaborator's Wi-Fi status). */
  bandeau?: ReactNode;
  /** How a conflict is settled when not on this device's database (through the master). */
  resoudre?: Resolveur;
  /** The owner's Wi-Fi sharing, for the team screen. */
  wifi?: WifiOwner;
}

/** The working frame around the current screen, and the contexts the screens read. */
export function WorkingShell({ session, state, layout, display, records, verrou, bandeau, resoudre, wifi }: Props) {
  const { account, navigation, layout: windowValue, setEmplacementBarre } = useShellContexts(session, state, layout);
  const { nav, dispatch } = state;
  const { fenetre, racine } = layout;
  const module = moduleParId(nav.moduleId) ?? MODULES[0];

  const commandes = buildFrameCommands({ layout, state, display, navigation, verrou, identifiant: account.compte.identifiant, moduleId: module.id, ecranOuvert: (e) => PRESENT_SCREENS.has(e) && session.allowed(e, account.permissions) });

  return (
    <AccountContext.Provider value={account}>
      <NavigationContext.Provider value={navigation}>
        <LayoutContext.Provider value={windowValue}>
          <RecordSourceContext.Provider value={records}>
            <LoadBoundary cadre={(carte) => <FirstScreen layout={layout}>{carte}</FirstScreen>}>
              <FramePart.Component
                racine={racine}
                c={commandes}
                nav={nav}
                formation={state.formation}
                quitterFormation={() => state.setFormation(false)}
                clavierOuvert={layout.clavier}
                refit={`${account.compte.id}|${nav.ecran}|${fenetre.largeur}x${fenetre.hauteur}`}
                continuerSaisie={() => dispatch({ type: 'continuer-saisie' })}
                quitterSansEnregistrer={() => dispatch({ type: 'quitter-sans-enregistrer' })}
                emplacementBarre={setEmplacementBarre}
                bandeau={bandeau}
              >
                <CurrentScreenPart.Component
                  ecran={nav.ecran}
                  module={module}
                  modules={MODULES}
                  affichage={display.affichage}
                  ouvrirModule={navigation.ouvrirModule}
                  ouvrir={navigation.ouvrir}
                  wifi={wifi}
                />
              </FramePart.Component>
              {resoudre ? <ConflictDialogPart.Component resoudre={resoudre} signaler={ignore} /> : <ConflictDialogPart.Component />}
            </LoadBoundary>
          </RecordSourceContext.Provider>
        </LayoutContext.Provider>
      </NavigationContext.Provider>
    </AccountContext.Provider>
  );
}
