import type { ReactNode } from 'react';
import { ECRANS } from '../navigation/ecrans';
import type { EtatNavigation } from '../navigation/pile';
import { BarreBas, BarreContextuelle, BarreLaterale } from './Barres';
import type { CommandesCadre } from './commandes';
import { DialogueQuitter } from './DialogueQuitter';
import { EnTete } from './EnTete';
import { TiroirModules, TiroirPlus } from './Tiroirs';

interface Props {
  racine: string;
  c: CommandesCadre;
  nav: EtatNavigation;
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
export function Cadre({ racine, c, nav, formation, quitterFormation, clavierOuvert, refit, continuerSaisie, quitterSansEnregistrer, emplacementBarre, bandeau, children }: Props) {
  const def = ECRANS[nav.ecran];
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
      <EnTete c={c} refit={refit} />
      {(nav.tiroirModules || nav.tiroirPlus) && <div className="tiroir-voile" onClick={c.fermerTiroirs} />}
      {nav.tiroirModules && <TiroirModules c={c} />}
      <div className="corps">
        {barreLaterale && <BarreLaterale c={c} />}
        <main className={barreBas ? 'principal' : 'principal sans-barre-bas'}>
          {telephone && def.barreContextuelle && <BarreContextuelle c={c} />}
          <div ref={emplacementBarre} />
          <div className="contenu-ecran" key={nav.arrivee}>
            {children}
          </div>
        </main>
      </div>
      {nav.enAttente && <DialogueQuitter onContinuer={continuerSaisie} onQuitter={quitterSansEnregistrer} />}
      {nav.tiroirPlus && <TiroirPlus c={c} />}
      {barreBas && <BarreBas c={c} />}
    </div>
  );
}
