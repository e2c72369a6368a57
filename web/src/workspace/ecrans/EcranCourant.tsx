import type { ModuleDef } from '../../core/catalogue/types';
import { TeamScreen } from '../../sync/TeamScreen';
import { AboutScreen } from '../../training/AboutScreen';
import { HelpScreen } from '../../training/HelpScreen';
import { ModuleScreen } from '../module/ModuleScreen';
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
}

export function EcranCourant(p: Props) {
  switch (p.ecran) {
    case 'accueil':
      return <Accueil />;
    case 'module':
      return <ModuleScreen module={p.module} />;
    case 'parametres':
      return <Parametres affichage={p.affichage} />;
    case 'equipe':
      return <TeamScreen />;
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
