// Page constants per orientation, shared by every renderer and document builder.

/** The two page orientations. */
export type Orientation = 'portrait' | 'landscape';

/** Page constants of one orientation. */
export interface PageProfile {
  orientation: Orientation;
  largeurPt: number;
  hauteurPt: number;
  largeurUtilePt: number;
  margePt: number;
  margeCssMm: number;
  maxColonnes: number;
  maxChampsVierge: number;
  taillePolicePt: number;
}

const PORTRAIT: PageProfile = Object.freeze({
  orientation: 'portrait',
  largeurPt: 595.28,
  hauteurPt: 841.89,
  largeurUtilePt: 539,
  margePt: 28,
  margeCssMm: 12,
  maxColonnes: 6,
  maxChampsVierge: 5,
  taillePolicePt: 9,
});

const LANDSCAPE: PageProfile = Object.freeze({
  orientation: 'landscape',
  largeurPt: 841.89,
  hauteurPt: 595.28,
  largeurUtilePt: 786,
  margePt: 28,
  margeCssMm: 10,
  maxColonnes: 9,
  maxChampsVierge: 8,
  taillePolicePt: 8.5,
});

/** The page constants of an orientation (anything but "landscape" is portrait). */
export function pageProfile(orientation: Orientation | string): PageProfile {
  return orientation === 'landscape' ? LANDSCAPE : PORTRAIT;
}

/** Label used in messages: "Portrait (A4 vertical)" or "Paysage (A4 horizontal)". */
export function libelleOrientation(orientation: Orientation | string): string {
  return orientation === 'landscape' ? 'Paysage (A4 horizontal)' : 'Portrait (A4 vertical)';
}

/** Short word used on buttons: "Portrait" or "Paysage". */
export function motOrientation(orientation: Orientation | string): string {
  return orientation === 'landscape' ? 'Paysage' : 'Portrait';
}

/** Format name used in footers: "A4 Portrait" or "A4 Paysage". */
export function formatOrientation(orientation: Orientation | string): string {
  return `A4 ${motOrientation(orientation)}`;
}
