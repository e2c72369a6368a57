// What one page of the viewer's A4 sheet shows, drawn from the document
// model (never from the PDF).

import { today } from '../core/dates';
import { aReference, aTotaux, largeursValides, lignesOrganisme, orientationDe, type ModeleDocument } from './documentModel';
import { formatOrientation, libelleOrientation } from './pageProfiles';
import type { AlignH } from './tableAlign';
import { lignesDePage, nombrePages } from './viewerLayout';

export interface PageFeuille {
  /** Index of the first row shown, in the model's rows. */
  debut: number;
  lignes: string[][];
  /** Totals and signature appear on the last page only. */
  derniere: boolean;
  totaux: string[] | null;
  signature: boolean;
  nbPages: number;
}

export function pageFeuille(m: ModeleDocument, p: number): PageFeuille {
  const o = orientationDe(m);
  const nbPages = nombrePages(m.lignes.length, o);
  const page = Math.min(Math.max(0, p), nbPages - 1);
  const { debut, fin } = lignesDePage(page, m.lignes.length, o);
  const derniere = page === nbPages - 1;
  return {
    debut,
    lignes: m.lignes.slice(debut, fin),
    derniere,
    totaux: derniere && aTotaux(m) ? m.ligneTotaux : null,
    signature: derniere && m.signable,
    nbPages,
  };
}

/** Header lines under the organisation name. */
export const niveauxFeuille = (m: ModeleDocument): string[] => lignesOrganisme(m).slice(1);

/** Top-right lines: mentions, reference, date (the model's, else today), format. */
export function metaFeuille(m: ModeleDocument, maintenant: Date = new Date()): string[] {
  const lignes = [m.structure.mentionsDroite ?? ''];
  if (aReference(m)) lignes.push(`Réf. : ${m.reference}`);
  lignes.push(`Date : ${m.dateDocument || today(maintenant)}`);
  lignes.push(`Format : ${formatOrientation(orientationDe(m))}`);
  return lignes.filter((l) => l !== '');
}

/** "Format Portrait (A4 vertical) (210 × 297 mm) · 6 colonnes" */
export function sousTitreFeuille(m: ModeleDocument): string {
  const o = orientationDe(m);
  const base = `Format ${libelleOrientation(o)} ${o === 'landscape' ? '(297 × 210 mm)' : '(210 × 297 mm)'}`;
  return m.entetes.length > 0 ? `${base} · ${m.entetes.length} colonnes` : base;
}

/** "A4 Portrait · Page 1 / 3" */
export const piedFeuille = (m: ModeleDocument, p: number, nbPages: number): string => `${formatOrientation(orientationDe(m))} · Page ${p + 1} / ${nbPages}`;

/** The viewer's totals cells: the column's alignment, else left for the first and right for the others. */
export const alignementTotalFeuille = (m: ModeleDocument, col: number): AlignH => m.alignements?.[col] ?? (col === 0 ? 'left' : 'right');

/** In a record sheet the label columns (first and third) stand out. */
export const estColonneLibelle = (m: ModeleDocument, col: number): boolean => m.typeDocument === 'fiche' && (col === 0 || col === 2);

/** Column widths of the sheet's table: the PDF's shares (given widths, else equal shares). */
export function partsColonnes(m: ModeleDocument): string[] {
  return largeursValides(m) ?? m.entetes.map(() => `${100 / Math.max(1, m.entetes.length)}%`);
}

/**
 * Amounts, dates, numbers and references ("238 000 FCFA", "OND-VT-001"): the PDF
 * keeps them on one line and so does the sheet. A text too long to be one of
 * them (a 300-letter word) still breaks, or it would push the sheet wider; a
 * phone number may break between its groups (the sheet's letters are larger
 * than the PDF's for the same column).
 */
export function texteInsecable(t: string): boolean {
  if (t.length === 0 || t.length > 32) return false;
  if (/^-?\d{1,3}( \d{3})*([.,]\d+)?( \p{L}{1,5})?$/u.test(t)) return true;
  return !/\s/.test(t) && /\d/.test(t);
}
