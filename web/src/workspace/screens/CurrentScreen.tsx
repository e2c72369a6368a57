import { memo } from 'react';
import { ChartsScreen } from '../../charts/ChartsScreen';
import type { ModuleDef } from '../../core/catalogue/types';
import { TeamScreen } from '../../team/TeamScreen';
import type { WifiOwner } from '../../sharing/useWifiOwner';
import { AboutScreen } from '../../training/AboutScreen';
import { HelpScreen } from '../../training/HelpScreen';
import { TrainingScreen } from '../../training/TrainingScreen';
import { ModuleScreen } from '../module/ModuleScreen';
import { useAccount, useNavigation, type ScreenKey } from '../../ui/shellContext';
import { PRESENT_SCREENS } from '../navigation/screens';
import { HomeScreen } from './HomeScreen';
import { JournalScreen } from './JournalScreen';
import { SettingsScreen, type DisplaySettings } from './SettingsScreen';

interface Props {
  ecran: ScreenKey;
  module: ModuleDef;
  modules: readonly ModuleDef[];
  affichage: DisplaySettings;
  ouvrirModule(id: string): void;
  ouvrir(ecran: ScreenKey): void;
  /** The owner's Wi-Fi sharing; a collaborator's page has none (nor the team screen). */
  wifi?: WifiOwner;
}

/** The screen shown; drawn again only when what it is given changes (the screens read the rest from the contexts). */
export const CurrentScreen = memo(function CurrentScreen(p: Props) {
  switch (p.ecran) {
    case 'accueil':
      return <HomeScreen />;
    case 'module':
      return <ModuleScreen module={p.module} />;
    case 'parametres':
      return <SettingsScreen affichage={p.affichage} />;
    case 'equipe':
      return p.wifi ? <TeamScreen wifi={p.wifi} /> : null;
    case 'journal':
      return <JournalScreen />;
    case 'aide':
      return (
        <HelpScreen
          modules={p.modules}
          ouvrirModule={p.ouvrirModule}
          ouvrirFormation={PRESENT_SCREENS.has('formation') ? () => p.ouvrir('formation') : undefined}
        />
      );
    case 'formation':
      return <Formation />;
    case 'apropos':
      return <AboutScreen />;
    case 'graphiques':
      return <ChartsScreen />;
    default:
      return null;
  }
});

function Formation() {
  const { compte } = useAccount();
  const { modules, entrainerFormulaire } = useNavigation();
  return <TrainingScreen modules={modules} apprenant={compte.nom_complet} entrainer={entrainerFormulaire} />;
}
