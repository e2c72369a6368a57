import { useEffect, useState } from 'react';
import { clavierOuvert, classeLargeur, elementAvecClavier, modeTelephone, normaliserFenetre, telephoneBas, type Fenetre } from './gabarit';
import type { ClasseLargeur } from '../shellContext';

export interface EtatFenetre extends Fenetre {
  classe: ClasseLargeur;
  modeTelephone: boolean;
  telephoneBas: boolean;
}

function mesurer(): EtatFenetre {
  const grossier = typeof window.matchMedia === 'function' && window.matchMedia('(pointer: coarse)').matches;
  const f = normaliserFenetre(window.innerWidth, window.innerHeight, grossier);
  const tel = modeTelephone(f);
  // A phone turned to landscape keeps the phone frame (bottom bar, contextual bar, compact header).
  return { ...f, classe: tel ? 'telephone' : classeLargeur(f.largeur), modeTelephone: tel, telephoneBas: telephoneBas(f) };
}

const memeEtat = (a: EtatFenetre, b: EtatFenetre) => a.largeur === b.largeur && a.hauteur === b.hauteur && a.pointeurGrossier === b.pointeurGrossier;

/** Window facts, measured again on the next frame after a resize or an orientation change. */
export function useFenetre(): EtatFenetre {
  const [etat, setEtat] = useState(mesurer);
  useEffect(() => {
    let cadre = 0;
    const planifier = () => {
      cancelAnimationFrame(cadre);
      cadre = requestAnimationFrame(() => setEtat((p) => {
        const n = mesurer();
        return memeEtat(p, n) ? p : n;
      }));
    };
    window.addEventListener('resize', planifier);
    window.addEventListener('orientationchange', planifier);
    return () => {
      cancelAnimationFrame(cadre);
      window.removeEventListener('resize', planifier);
      window.removeEventListener('orientationchange', planifier);
    };
  }, []);
  return etat;
}

/** The on-screen keyboard, watched below 640 px only. */
export function useClavier(largeur: number): boolean {
  const [ouvert, setOuvert] = useState(false);
  useEffect(() => {
    if (largeur >= 640) {
      setOuvert(false);
      return;
    }
    const evaluer = () => {
      const vv = window.visualViewport;
      const visible = vv ? vv.height : window.innerHeight;
      setOuvert(clavierOuvert(window.innerWidth, visible, window.innerHeight, elementAvecClavier(document.activeElement)));
    };
    let minuteur = 0;
    const apresSortie = () => {
      clearTimeout(minuteur);
      minuteur = window.setTimeout(evaluer, 40);
    };
    evaluer();
    window.visualViewport?.addEventListener('resize', evaluer);
    window.addEventListener('resize', evaluer);
    document.addEventListener('focusin', evaluer);
    document.addEventListener('focusout', apresSortie);
    return () => {
      clearTimeout(minuteur);
      window.visualViewport?.removeEventListener('resize', evaluer);
      window.removeEventListener('resize', evaluer);
      document.removeEventListener('focusin', evaluer);
      document.removeEventListener('focusout', apresSortie);
    };
  }, [largeur]);
  return ouvert;
}
