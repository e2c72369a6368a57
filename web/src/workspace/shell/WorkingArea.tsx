import type { ComponentProps } from 'react';
import { CollabBanner } from '../../collaborator/Banner';
import { MODULES, moduleParId } from '../../core/catalogue';
import type { RecordSource } from '../../core/recordSource';
import { ConflictDialog, type Resolveur } from '../../merge/ConflictDialog';
import type { WifiOwner } from '../../sharing/useWifiOwner';
import { RecordSourceContext } from '../../ui/recordSource';
import { AccountContext, LayoutContext, NavigationContext } from '../../ui/shellContext';
import { PRESENT_SCREENS } from '../navigation/screens';
import { buildFrameCommands, type LockLabels } from './frameCommands';
import type { WorkingState } from './useWorkingState';
import type { DisplayPreferences } from './useDisplayPreferences';
import { useShellContexts, type WorkingSession } from './useShellContexts';
import type { WindowLayout } from './useWindowLayout';
import { CurrentScreen } from '../screens/CurrentScreen';
import { Frame } from './Frame';

const ignore = () => {};

export interface WorkingAreaProps {
  session: WorkingSession;
  state: WorkingState;
  layout: WindowLayout;
  display: DisplayPreferences;
  /** The record source chosen at start-up. */
  records: RecordSource;
  verrou: { libelles: LockLabels; verrouiller(): void };
  /** The collaborator's Wi-Fi status, above everything. */
  bandeau?: ComponentProps<typeof CollabBanner>;
  /** How a conflict is settled when not on this device's database (through the master). */
  resoudre?: Resolveur;
  /** The owner's Wi-Fi sharing, for the team screen. */
  wifi?: WifiOwner;
}

/** The working frame around the current screen, and the contexts the screens read. Comes in the working chunk. */
export function WorkingArea({ session, state, layout, display, records, verrou, bandeau, resoudre, wifi }: WorkingAreaProps) {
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
            <Frame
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
              bandeau={bandeau && <CollabBanner {...bandeau} />}
            >
              <CurrentScreen
                ecran={nav.ecran}
                module={module}
                modules={MODULES}
                affichage={display.affichage}
                ouvrirModule={navigation.ouvrirModule}
                ouvrir={navigation.ouvrir}
                wifi={wifi}
              />
            </Frame>
            {resoudre ? <ConflictDialog resoudre={resoudre} signaler={ignore} /> : <ConflictDialog />}
          </RecordSourceContext.Provider>
        </LayoutContext.Provider>
      </NavigationContext.Provider>
    </AccountContext.Provider>
  );
}
