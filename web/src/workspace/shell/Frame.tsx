import type { ReactNode } from 'react';
import { SCREENS } from '../navigation/screens';
import type { NavigationState } from '../navigation/stack';
import { BottomBar, ContextBar, SideBar } from './Bars';
import type { FrameCommands } from './frameCommands';
import { LeaveFormDialog } from './LeaveFormDialog';
import { Header } from './Header';
import { ModulesDrawer, MoreDrawer } from './Drawers';
import './frame.css';

interface Props {
  racine: string;
  c: FrameCommands;
  nav: NavigationState;
  formation: boolean;
  quitterFormation(): void;
  clavierOuvert: boolean;
  refit: string;
  continuerSaisie(): void;
  quitterSansEnregistrer(): void;
  emplacementBarre(el: HTMLElement | null): void;
  /** A banner above everything (the collaborator's Wi-Fi status). */
  bandeau?: ReactNode;
  children: ReactNode;
}

/** The working frame: banners, header, drawers, side bar, bars and the leave-form dialog around the screen. */
export function Frame({ racine, c, nav, formation, quitterFormation, clavierOuvert, refit, continuerSaisie, quitterSansEnregistrer, emplacementBarre, bandeau, children }: Props) {
  const def = SCREENS[nav.ecran];
  const telephone = c.classe === 'telephone';
  const barreBas = telephone && def.barreBas && !(nav.ecran === 'module' && nav.vue !== 'liste') && !clavierOuvert;
  const barreLaterale = !telephone && !(c.classe === 'bureau' && c.barreLateraleRepliee);

  return (
    <div className={racine}>
      {bandeau}
      {formation && (
        <div className="bandeau bandeau-formation" role="status">
          <span>Mode formation — Données fictives isolées</span>
          <button type="button" className="btn" onClick={quitterFormation}>
            Revenir au mode opérationnel
          </button>
        </div>
      )}
      <Header c={c} refit={refit} />
      {(nav.tiroirModules || nav.tiroirPlus) && <div className="tiroir-voile" onClick={c.fermerTiroirs} />}
      {nav.tiroirModules && <ModulesDrawer c={c} />}
      <div className="corps">
        {barreLaterale && <SideBar c={c} />}
        <main className={barreBas ? 'principal' : 'principal sans-barre-bas'}>
          {telephone && def.barreContextuelle && <ContextBar c={c} />}
          <div className="emplacement-barre" ref={emplacementBarre} />
          <div className="contenu-ecran" key={nav.arrivee}>
            {children}
          </div>
        </main>
      </div>
      {nav.enAttente && <LeaveFormDialog onContinuer={continuerSaisie} onQuitter={quitterSansEnregistrer} />}
      {nav.tiroirPlus && <MoreDrawer c={c} />}
      {barreBas && <BottomBar c={c} />}
    </div>
  );
}
