// Arithmetic of the internal A4 viewer: pages of the sheet, scale and zoom.

import type { Orientation } from './pageProfiles';

/** Body rows per sheet page. */
export const LIGNES_PAR_PAGE: Record<Orientation, number> = { portrait: 16, landscape: 10 };

export const ZOOM_MIN = 0.2;
export const ZOOM_MAX = 2;
export const PAS_ZOOM = 0.12;

export type ModeAjustement = 'width' | 'page' | 'manual';

export interface Taille {
  largeur: number;
  hauteur: number;
}

/** Number of sheet pages: at least one, even without rows. */
export function nombrePages(nbLignes: number, o: Orientation): number {
  return Math.max(1, Math.ceil(nbLignes / LIGNES_PAR_PAGE[o]));
}

/** Index range [debut, fin) of the rows shown on page p (from 0). */
export function lignesDePage(p: number, nbLignes: number, o: Orientation): { debut: number; fin: number } {
  const n = LIGNES_PAR_PAGE[o];
  const debut = Math.min(Math.max(0, p) * n, nbLignes);
  return { debut, fin: Math.min(debut + n, nbLignes) };
}

/** The sheet at its natural size in pixels (794 × 1123 portrait). */
export function feuilleNaturelle(o: Orientation): Taille {
  return o === 'landscape' ? { largeur: 1123, hauteur: 794 } : { largeur: 794, hauteur: 1123 };
}

const borner = (z: number) => Math.min(ZOOM_MAX, Math.max(ZOOM_MIN, z));
const arrondi = (z: number, decimales: number) => Math.round(z * 10 ** decimales) / 10 ** decimales;

/**
 * The zoom after a layout change. `hauteurContenu` is the height the sheet's
 * content needs (the sheet never gets shorter than A4). In manual mode the
 * zoom stays; otherwise a new zoom replaces the current one only when it
 * differs by more than 0.004 (no flicker on tiny stage changes). `marge` is
 * the stage's padding around the sheet (none on phones: the sheet takes the
 * screen's width).
 */
export function zoomAjuste(mode: ModeAjustement, scene: Taille, o: Orientation, hauteurContenu: number, zoomCourant: number, marge = 20): number {
  if (mode === 'manual') return borner(zoomCourant);
  const dispoL = Math.max(240, scene.largeur - marge);
  const dispoH = Math.max(240, scene.hauteur - marge);
  const f = feuilleNaturelle(o);
  const hauteur = Math.max(f.hauteur, hauteurContenu);
  const brut = mode === 'width' ? Math.min(1, dispoL / f.largeur) : Math.min(1, dispoL / f.largeur, dispoH / hauteur);
  const z = borner(arrondi(brut, 4));
  return Math.abs(z - zoomCourant) > 0.004 ? z : zoomCourant;
}

/** "−" and "+": one step of 0.12, kept within [0.2, 2], rounded to 3 decimals. */
export function zoomPas(zoom: number, sens: 1 | -1): number {
  return arrondi(borner(zoom + sens * PAS_ZOOM), 3);
}

/** Size of the frame that holds the scaled sheet. */
export function cadreFeuille(o: Orientation, hauteurContenu: number, zoom: number): Taille {
  const f = feuilleNaturelle(o);
  return { largeur: Math.ceil(f.largeur * zoom), hauteur: Math.ceil(Math.max(f.hauteur, hauteurContenu) * zoom) };
}

export const texteZoom = (zoom: number): string => `${Math.round(zoom * 100)} %`;
