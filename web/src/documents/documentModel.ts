// The document model every renderer takes (PDF, print page, viewer sheet),
// and the small rules they share about it.

import type { Structure } from '../core/identity';
import type { TypeDocument } from './orientation';
import type { Orientation } from './pageProfiles';
import type { AlignH, AlignV, CellStyle, Density } from './tableAlign';

/** One document, built anew for each action and never stored. */
export interface ModeleDocument {
  titre: string;
  reference?: string;
  /** JJ/MM/AAAA */
  dateDocument: string;
  structure: Structure;
  entetes: string[];
  lignes: string[][];
  ligneTotaux?: string[];
  alignements?: AlignH[];
  alignementsEntetes?: CellStyle[];
  alignementsCellules?: CellStyle[][];
  densiteTableau?: Density;
  /** Percent texts such as "34%"; used only with one entry per header. */
  largeursColonnes?: string[];
  signable: boolean;
  orientation?: Orientation;
  typeDocument?: TypeDocument;
}

/** What every document operation returns. */
export interface ResultatDocument {
  ok: boolean;
  message: string;
  chemin?: string;
  /** The document could not be generated: `message` already reads "Erreur export PDF : …". */
  exception?: boolean;
}

export const PREFIXE_ERREUR_PDF = 'Erreur export PDF : ';
export const PREFIXE_ERREUR_IMPRESSION = 'Erreur impression : ';

export const orientationDe = (m: ModeleDocument): Orientation => (m.orientation === 'landscape' ? 'landscape' : 'portrait');

export function densiteDe(m: ModeleDocument): Density {
  const d = m.densiteTableau;
  return d === 'compact' || d === 'confort' ? d : 'normal';
}

export const aTotaux = (m: ModeleDocument): m is ModeleDocument & { ligneTotaux: string[] } =>
  Array.isArray(m.ligneTotaux) && m.ligneTotaux.length > 0;

export const aReference = (m: ModeleDocument): boolean => typeof m.reference === 'string' && m.reference !== '';

/** Widths as given, when there is exactly one per header; otherwise none (equal shares). */
export function largeursValides(m: ModeleDocument): string[] | null {
  const l = m.largeursColonnes;
  return Array.isArray(l) && l.length === m.entetes.length && l.length > 0 ? l : null;
}

/** Horizontal alignment of a header cell: its style, else the column's, else left. */
export function alignementEntete(m: ModeleDocument, col: number): AlignH {
  return m.alignementsEntetes?.[col]?.h ?? m.alignements?.[col] ?? 'left';
}

/** Horizontal alignment of a body cell: its style, else the column's, else left. */
export function alignementCellule(m: ModeleDocument, ligne: number, col: number): AlignH {
  return m.alignementsCellules?.[ligne]?.[col]?.h ?? m.alignements?.[col] ?? 'left';
}

/** Horizontal alignment of a totals cell: the column's, else left. */
export function alignementTotal(m: ModeleDocument, col: number): AlignH {
  return m.alignements?.[col] ?? 'left';
}

export const styleEntete = (m: ModeleDocument, col: number): CellStyle | undefined => m.alignementsEntetes?.[col];
export const styleCellule = (m: ModeleDocument, ligne: number, col: number): CellStyle | undefined =>
  m.alignementsCellules?.[ligne]?.[col];

export const verticalDe = (s: CellStyle | undefined): AlignV => s?.v ?? 'middle';

/** "Fait à <city>, le <date>"; an empty city prints as a blank line to fill by hand. */
export function ligneFaitA(m: ModeleDocument): string {
  const ville = m.structure.villeSignature;
  return `Fait à ${ville ? ville : '________'}, le ${m.dateDocument}`;
}

export function fonctionSignataire(m: ModeleDocument): string {
  return m.structure.signataireFonction || 'Le Responsable';
}

/** Title and name of the signatory joined by a space, or empty. */
export function ligneSignataire(m: ModeleDocument): string {
  return [m.structure.signataireTitre, m.structure.signataireNom].filter((x) => typeof x === 'string' && x !== '').join(' ');
}

/** The top-right header lines: mentions, reference, date, each non-empty part on its own line(s). */
export function lignesMeta(m: ModeleDocument): string[] {
  const parts = [m.structure.mentionsDroite ?? ''];
  if (aReference(m)) parts.push(`Réf. : ${m.reference}`);
  parts.push(`Date : ${m.dateDocument}`);
  return parts.filter((p) => p !== '');
}

/** `nomOrganisme`, then the non-empty `niveaux` entries. */
export function lignesOrganisme(m: ModeleDocument): string[] {
  const niveaux = Array.isArray(m.structure.niveaux) ? m.structure.niveaux.filter((n) => typeof n === 'string' && n !== '') : [];
  return [m.structure.nomOrganisme ?? '', ...niveaux];
}
