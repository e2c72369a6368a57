// The document model laid out as a declarative PDF description (pdfmake's
// document definition). Pure: the pictures come in already checked and in a
// format the generator embeds (PNG or JPEG data URLs).

import {
  alignementCellule,
  alignementEntete,
  alignementTotal,
  aTotaux,
  densiteDe,
  fonctionSignataire,
  largeursValides,
  ligneFaitA,
  ligneSignataire,
  lignesMeta,
  lignesOrganisme,
  orientationDe,
  styleCellule,
  styleEntete,
  type ModeleDocument,
} from './documentModel';
import type { ImagesDocument } from './imageSources';
import { formatOrientation, pageProfile, type Orientation } from './pageProfiles';
import type { CellStyle, Density } from './tableAlign';

/** A node of the PDF description (kept loose: it is handed to the generator as data). */
export type Noeud = Record<string, unknown>;

export interface DefinitionPdf {
  pageSize: 'A4';
  pageOrientation: Orientation;
  pageMargins: [number, number, number, number];
  info: { title: string; creator: string };
  defaultStyle: Noeud;
  images: Record<string, string>;
  content: Noeud[];
  footer: (page: number, pages: number) => Noeud;
}

export const BLEU = '#1D3F91';
export const OR = '#E8A808';
const ENCRE = '#111318';

/** Font size of every table cell, from the orientation and the number of columns. */
export function taillePoliceTableau(orientation: Orientation, colonnes: number): number {
  const c = Math.max(1, colonnes);
  if (orientation === 'landscape') return c >= 8 ? 8 : 8.5;
  return c >= 6 ? 8.2 : 9;
}

const PADDING_V: Record<Density, number> = { compact: 3, normal: 4.8, confort: 7.2 };
const PADDING_H_PAYSAGE: Record<Density, number> = { compact: 3.5, normal: 5, confort: 7.5 };

/** Cell padding in points: [horizontal, vertical]. */
export function paddingCellule(orientation: Orientation, densite: Density): [number, number] {
  const h = PADDING_H_PAYSAGE[densite];
  return [orientation === 'landscape' ? h : Math.max(3.5, h - 0.5), PADDING_V[densite]];
}

/** Space added [above, below] a cell's text to place it vertically, from its style. */
export function espaceVertical(style: CellStyle | undefined): [number, number] {
  if (!style) return [0, 0];
  const s = style.pad === 'confort' ? 4 : style.pad === 'compact' ? 1.5 : 2.5;
  if (style.v === 'top') return [0, 2 * s];
  if (style.v === 'bottom') return [2 * s, 0];
  if (style.pad === 'confort') return [s, s];
  return [0, 0];
}

// Body cells carry only what differs from the defaults: thousands of them
// go through the generator's style resolution.
function cellule(text: string, alignment: string, style: CellStyle | undefined, extra?: Noeud): Noeud | string {
  const [haut, bas] = espaceVertical(style);
  if (alignment === 'left' && haut === 0 && bas === 0 && !extra) return text;
  const c: Noeud = { text, ...extra };
  if (alignment !== 'left') c.alignment = alignment;
  if (haut !== 0 || bas !== 0) c.margin = [0, haut, 0, bas];
  return c;
}

function tableau(m: ModeleDocument, o: Orientation): Noeud {
  const nb = m.entetes.length;
  const fontSize = taillePoliceTableau(o, nb);
  const body: (Noeud | string)[][] = [m.entetes.map((t, c) => cellule(t, alignementEntete(m, c), styleEntete(m, c), { bold: true, color: '#FFFFFF' }))];
  m.lignes.forEach((ligne, i) => {
    body.push(m.entetes.map((_, c) => cellule(ligne[c] ?? '', alignementCellule(m, i, c), styleCellule(m, i, c))));
  });
  const totaux = aTotaux(m);
  if (totaux) body.push(m.entetes.map((_, c) => cellule(m.ligneTotaux[c] ?? '', alignementTotal(m, c), undefined, { bold: true })));
  const [ph, pv] = paddingCellule(o, densiteDe(m));
  const derniere = body.length;
  const colonnes = nb;
  return {
    table: {
      headerRows: 1,
      dontBreakRows: true,
      // fixed shares: a star column grows to its longest word and pushes the others off the page
      widths: largeursValides(m) ?? m.entetes.map(() => `${100 / nb}%`),
      body,
    },
    fontSize,
    layout: {
      // row 0 is the header; body row i is the (i)th, so the 2nd, 4th… are even
      fillColor: (i: number) => (i === 0 ? BLEU : totaux && i === derniere - 1 ? '#E4E7EC' : i % 2 === 0 ? '#F8FAFC' : null),
      hLineWidth: (i: number) => (i === 0 || i === 1 || i === derniere ? 0.9 : 0.65),
      hLineColor: (i: number) => (i === 0 || i === derniere ? '#64748B' : '#94A3B8'),
      vLineWidth: (i: number) => (i === 0 || i === colonnes ? 0.9 : 0.65),
      vLineColor: (i: number) => (i === 0 || i === colonnes ? '#64748B' : '#94A3B8'),
      paddingLeft: () => ph,
      paddingRight: () => ph,
      paddingTop: () => pv,
      paddingBottom: () => pv,
    },
  };
}

function blocSignature(m: ModeleDocument, images: ImagesDocument): Noeud {
  const centre = { alignment: 'center' };
  const stack: Noeud[] = [
    { text: ligneFaitA(m), fontSize: 8.5, color: '#475569', margin: [0, 0, 0, 5], ...centre },
    { text: fonctionSignataire(m), fontSize: 10, bold: true, margin: [0, 0, 0, 8], ...centre },
  ];
  if (images.signature || images.cachet) {
    stack.push({
      columns: [
        images.signature ? { width: '*', image: 'signature', fit: [105, 64], ...centre } : { width: '*', text: '' },
        images.cachet ? { width: '*', image: 'cachet', fit: [72, 72], ...centre } : { width: '*', text: '' },
      ],
      columnGap: 8,
      margin: [0, 2, 0, 6],
    });
    stack.push({ text: 'Signature importée', fontSize: 7, italics: true, color: '#64748B', margin: [0, 0, 0, 4], ...centre });
  } else {
    stack.push({ text: 'Signature et cachet', fontSize: 8, color: '#5A6070', margin: [0, 18, 0, 32], ...centre });
  }
  const signataire = ligneSignataire(m);
  if (signataire !== '') stack.push({ text: signataire, fontSize: 10, bold: true, color: BLEU, ...centre });
  return { unbreakable: true, margin: [0, 22, 0, 0], columns: [{ width: '*', text: '' }, { width: 240, stack }] };
}

/** The whole PDF description of a document. */
export function definitionPdf(m: ModeleDocument, images: ImagesDocument): DefinitionPdf {
  const o = orientationDe(m);
  const profil = pageProfile(o);
  const W = profil.largeurUtilePt;
  const bleu = Math.round(0.74 * W);
  const dictionnaire: Record<string, string> = {};
  for (const k of ['logo', 'signature', 'cachet'] as const) if (images[k]) dictionnaire[k] = images[k] as string;

  const content: Noeud[] = [
    {
      canvas: [
        { type: 'rect', x: 0, y: 0, w: bleu, h: 5, color: BLEU },
        { type: 'rect', x: bleu, y: 0, w: W - bleu, h: 5, color: OR },
      ],
      margin: [0, 0, 0, 10],
    },
    {
      columns: [
        { width: '*', stack: lignesOrganisme(m).map((t) => ({ text: t, fontSize: 9.5, bold: true, color: BLEU })) },
        images.logo ? { width: 108, image: 'logo', fit: [96, 54], alignment: 'center' } : { width: 108, text: '' },
        { width: '*', text: lignesMeta(m).join('\n'), fontSize: 8.5, color: '#334155', alignment: 'right' },
      ],
      columnGap: 10,
      margin: [0, 0, 0, 10],
    },
    {
      canvas: [
        { type: 'line', x1: 0, y1: 0.75, x2: W, y2: 0.75, lineWidth: 1.5, lineColor: BLEU },
        { type: 'line', x1: 0, y1: 4.9, x2: W, y2: 4.9, lineWidth: 0.8, lineColor: OR },
      ],
      margin: [0, 0, 0, 14],
    },
    { text: m.titre.toLocaleUpperCase('fr-FR'), fontSize: 13.5, bold: true, color: ENCRE, alignment: 'center', margin: [0, 0, 0, 12] },
  ];
  if (m.entetes.length > 0) content.push(tableau(m, o));
  if (m.signable) content.push(blocSignature(m, images));

  const format = formatOrientation(o);
  return {
    pageSize: 'A4',
    pageOrientation: o,
    pageMargins: [profil.margePt, profil.margePt, profil.margePt, 42],
    info: { title: m.titre, creator: 'VELDRA Ondivo' },
    defaultStyle: { font: 'Roboto', fontSize: profil.taillePolicePt, color: ENCRE },
    images: dictionnaire,
    content,
    footer: (page, pages) => ({
      columns: [
        { width: '*', text: '' },
        { width: '*', text: `${format} · Page ${page} sur ${pages}`, alignment: 'right', fontSize: 7.5, color: '#5A6070' },
      ],
      margin: [28, 8, 28, 16],
    }),
  };
}
