// Layout of a certificate or the diploma as a declarative PDF document
// (A4 portrait, one page), handed as it is to the PDF generator.

import { EDITEUR } from '../platform/issuer';
import { type DemandeTitre, pdfStatement, placeAndDate, summaryRows, titleHeading } from './title';

/** The issuer's pictures as data URLs. */
export interface ImagesEditeur {
  logo: string;
  signature: string;
  cachet: string;
}

/** A PDF document description in the generator's declarative form. */
export type DefinitionDocument = Record<string, unknown>;

const BLEU = '#1D3F91';
const OR = '#E8A808';
const ENCRE = '#111318';
const LARGEUR_UTILE = 523;
const FIN_BANDE_BLEUE = 390;
const LARGEUR_SIGNATURE = 270;

const ligne = (x1: number, x2: number, y: number, epaisseur: number, couleur: string) => ({
  type: 'line',
  x1,
  y1: y,
  x2,
  y2: y,
  lineWidth: epaisseur,
  lineColor: couleur,
});

function bande() {
  return {
    canvas: [
      { type: 'rect', x: 0, y: 0, w: FIN_BANDE_BLEUE, h: 8, color: BLEU },
      { type: 'rect', x: FIN_BANDE_BLEUE, y: 0, w: LARGEUR_UTILE - FIN_BANDE_BLEUE, h: 8, color: OR },
    ],
    margin: [0, 0, 0, 16],
  };
}

function entete(d: DemandeTitre, images: ImagesEditeur) {
  return {
    columns: [
      {
        width: '*',
        stack: [
          { text: EDITEUR.nom, bold: true, fontSize: 16, color: BLEU },
          { text: EDITEUR.devise, italics: true, fontSize: 8.5, color: '#475569' },
          { text: `WhatsApp officiel : ${EDITEUR.whatsappAssistance}`, fontSize: 8.5, color: '#334155', margin: [0, 3, 0, 0] },
        ],
      },
      { width: 130, stack: [{ image: images.logo, fit: [120, 60], alignment: 'center' }] },
      {
        width: '*',
        alignment: 'right',
        stack: [
          { text: `Réf. : ${d.reference}`, bold: true, fontSize: 9 },
          { text: `Réussite : ${d.dateReussite}`, fontSize: 8.5, color: '#334155' },
          { text: `Délivré le : ${d.dateDelivrance}`, fontSize: 8.5, color: '#334155' },
        ],
      },
    ],
    margin: [0, 0, 0, 14],
  };
}

function doubleRegle() {
  return { canvas: [ligne(0, LARGEUR_UTILE, 0, 1.8, BLEU), ligne(0, LARGEUR_UTILE, 3, 0.9, OR)], margin: [0, 0, 0, 26] };
}

function tableau(d: DemandeTitre) {
  return {
    table: {
      widths: ['*', '*'],
      body: summaryRows(d).map(([gauche, droite]) => [{ text: gauche, bold: true, fillColor: '#F8FAFC' }, { text: droite }]),
    },
    layout: {
      hLineWidth: () => 0.75,
      vLineWidth: () => 0.75,
      hLineColor: () => '#94A3B8',
      vLineColor: () => '#94A3B8',
      paddingLeft: () => 8,
      paddingRight: () => 8,
      paddingTop: () => 6,
      paddingBottom: () => 6,
    },
    margin: [24, 0, 24, 28],
  };
}

function signature(d: DemandeTitre, images: ImagesEditeur) {
  const vide = { width: '*', text: '' };
  return {
    unbreakable: true,
    columns: [
      vide,
      {
        width: LARGEUR_SIGNATURE,
        alignment: 'center',
        stack: [
          { text: placeAndDate(d), fontSize: 9, color: '#475569', margin: [0, 0, 0, 4] },
          { text: 'POUR VELDRA', bold: true, fontSize: 8.5, color: BLEU },
          { text: EDITEUR.signataireTitre, bold: true, fontSize: 12, color: ENCRE, margin: [0, 2, 0, 8] },
          {
            columns: [
              vide,
              { width: 118, image: images.signature, fit: [118, 76], alignment: 'center' },
              { width: 94, image: images.cachet, fit: [94, 94], alignment: 'center' },
              vide,
            ],
            columnGap: 10,
            margin: [0, 0, 0, 8],
          },
          { canvas: [ligne(20, LARGEUR_SIGNATURE - 20, 0, 1.2, OR)], alignment: 'left', margin: [0, 0, 0, 6] },
          { text: EDITEUR.signataireNom, bold: true, fontSize: 11.5, color: BLEU },
        ],
      },
    ],
  };
}

function piedDePage(d: DemandeTitre) {
  return (page: number, pages: number) => ({
    columns: [
      { width: '*', text: `VELDRA — ${EDITEUR.devise} · ${EDITEUR.whatsappAssistance}` },
      { width: 'auto', text: `Réf. ${d.reference} · Page ${page} / ${pages}`, alignment: 'right' },
    ],
    fontSize: 7.5,
    color: '#5A6070',
    margin: [36, 8, 36, 14],
  });
}

/** The certificate or diploma of `apprenant` for the request `d`. */
export function titleDocument(d: DemandeTitre, apprenant: string, images: ImagesEditeur): DefinitionDocument {
  return {
    info: { title: titleHeading(d), author: EDITEUR.nom, subject: apprenant },
    pageSize: 'A4',
    pageOrientation: 'portrait',
    pageMargins: [36, 32, 36, 40],
    defaultStyle: { font: 'Roboto', fontSize: 10, color: ENCRE },
    content: [
      bande(),
      entete(d, images),
      doubleRegle(),
      { text: titleHeading(d), alignment: 'center', bold: true, fontSize: 17, color: BLEU, margin: [0, 0, 0, 14] },
      { text: 'Décerné à', alignment: 'center', fontSize: 11, color: '#5A6070', margin: [0, 0, 0, 6] },
      { text: apprenant, alignment: 'center', bold: true, fontSize: 20, color: ENCRE, margin: [0, 0, 0, 18] },
      { text: pdfStatement(d, apprenant), alignment: 'center', fontSize: 11.5, lineHeight: 1.5, margin: [24, 0, 24, 24] },
      tableau(d),
      signature(d, images),
    ],
    footer: piedDePage(d),
  };
}
