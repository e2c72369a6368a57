// Fits a one-line title: first smaller (down to 11.2 px or the minimum), then tighter
// letter spacing (down to −0.04 em), then smaller again down to the minimum.

export interface Ajustement {
  taillePx: number;
  espacementEm: number;
}

/** Width of the text at a given size and letter spacing. */
export type Mesure = (taillePx: number, espacementEm: number) => number;

const arrondir = (v: number, decimales: number) => Number(v.toFixed(decimales));

export function computeTitleFit(largeurElement: number, mesure: Mesure, min: number, max: number): Ajustement {
  let taille = max;
  let espacement = 0;
  if (largeurElement < 40) return { taillePx: taille, espacementEm: espacement };
  const plancher = Math.max(min, 11.2);
  for (let i = 0; i < 60 && mesure(taille, espacement) > largeurElement + 0.5; i++) {
    if (taille > plancher) taille = arrondir(Math.max(plancher, taille - 0.4), 2);
    else if (espacement > -0.04) espacement = arrondir(Math.max(-0.04, espacement - 0.005), 3);
    else if (taille > min) taille = arrondir(Math.max(min, taille - 0.3), 2);
    else break;
  }
  return { taillePx: taille, espacementEm: espacement };
}

/** Applies the fitting to an element holding one line of text. */
export function fitTitle(el: HTMLElement, min: number, max: number): void {
  el.style.fontSize = `${max}px`;
  el.style.letterSpacing = 'normal';
  const mesure: Mesure = (taille, espacement) => {
    el.style.fontSize = `${taille}px`;
    el.style.letterSpacing = espacement === 0 ? 'normal' : `${espacement}em`;
    return el.scrollWidth;
  };
  const r = computeTitleFit(el.clientWidth, mesure, min, max);
  el.style.fontSize = `${r.taillePx}px`;
  el.style.letterSpacing = r.espacementEm === 0 ? 'normal' : `${r.espacementEm}em`;
}
