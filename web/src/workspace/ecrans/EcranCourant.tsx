import type { ModuleDef } from '../../core/catalogue/types';
import { TeamScreen } from '../../sync/TeamScreen';
import type { WifiOwner } from '../../sync/useWifiOwner';
import { AboutScreen } from '../../training/AboutScreen';
import { HelpScreen } from '../../training/HelpScreen';
import { ModuleScreen, type ModuleScreenProps } from '../module/ModuleScreen';
import type { CleEcran } from '../shellContext';
import { Accueil } from './Accueil';
import { Journal } from './Journal';
import { Parametres, type ReglagesAffichage } from './Parametres';

/** Screens that exist in this build; navigation entries for the others are not shown. */
export const ECRANS_PRESENTS: ReadonlySet<CleEcran> = new Set<CleEcran>(['accueil', 'module', 'parametres', 'equipe', 'journal', 'aide', 'apropos']);

interface Props {
  ecran: CleEcran;
  module: ModuleDef;
  modules: readonly ModuleDef[];
  affichage: ReglagesAffichage;
  ouvrirModule(id: string): void;
  ouvrir(ecran: CleEcran): void;
  wifi: WifiOwner;
  /** Collaborator mode: the working copy and the sender of writes. */
  collaborateur?: Pick<ModuleScreenProps, 'tablesExternes' | 'envoyerMutation'>;
}

export function EcranCourant(p: Props) {
  switch (p.ecran) {
    case 'accueil':
      return <Accueil />;
    case 'module':
      return <ModuleScreen module={p.module} {...p.collaborateur} />;
    case 'parametres':
      return <Parametres affichage={p.affichage} />;
    case 'equipe':
      return <TeamScreen wifi={p.wifi} />;
    case 'journal':
      return <Journal />;
    case 'aide':
      return (
        <HelpScreen
          modules={p.modules}
          ouvrirModule={p.ouvrirModule}
          ouvrirFormation={ECRANS_PRESENTS.has('formation') ? () => p.ouvrir('formation') : undefined}
        />
      );
    case 'apropos':
      return <AboutScreen />;
    default:
      return null;
  }
}
