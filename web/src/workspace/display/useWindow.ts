import { useEffect, useState } from 'react';
import { bringsKeyboard, isLowPhone, isPhoneMode, keyboardOpen, normaliseWindow, widthClass, type WindowFacts } from './layout';
import type { WidthClass } from '../../ui/shellContext';

export interface WindowState extends WindowFacts {
  classe: WidthClass;
  modeTelephone: boolean;
  telephoneBas: boolean;
}

function measure(): WindowState {
  const grossier = typeof window.matchMedia === 'function' && window.matchMedia('(pointer: coarse)').matches;
  const f = normaliseWindow(window.innerWidth, window.innerHeight, grossier);
  const tel = isPhoneMode(f);
  // A phone turned to landscape keeps the phone frame (bottom bar, contextual bar, compact header).
  return { ...f, classe: tel ? 'telephone' : widthClass(f.largeur), modeTelephone: tel, telephoneBas: isLowPhone(f) };
}

const sameState = (a: WindowState, b: WindowState) => a.largeur === b.largeur && a.hauteur === b.hauteur && a.pointeurGrossier === b.pointeurGrossier;

/** Window facts, measured again on the next frame after a resize or an orientation change. */
export function useWindowFacts(): WindowState {
  const [etat, setEtat] = useState(measure);
  useEffect(() => {
    let cadre = 0;
    const planifier = () => {
      cancelAnimationFrame(cadre);
      cadre = requestAnimationFrame(() => setEtat((p) => {
        const n = measure();
        return sameState(p, n) ? p : n;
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
export function useKeyboardOpen(largeur: number): boolean {
  const [ouvert, setOuvert] = useState(false);
  useEffect(() => {
    if (largeur >= 640) {
      setOuvert(false);
      return;
    }
    const evaluer = () => {
      const vv = window.visualViewport;
      const visible = vv ? vv.height : window.innerHeight;
      setOuvert(keyboardOpen(window.innerWidth, visible, window.innerHeight, bringsKeyboard(document.activeElement)));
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
