// What the module's information strip says after a document action: the
// operation's message followed by the orientation in round brackets.

import type { ResultatDocument } from './documentModel';
import { PREFIXE_ERREUR_IMPRESSION, PREFIXE_ERREUR_PDF } from './documentModel';
import { libelleOrientation, type Orientation } from './pageProfiles';

const avecOrientation = (message: string, o: Orientation) => `${message} (${libelleOrientation(o)})`;

/** A thrown failure's text. */
export const texteErreur = (e: unknown): string => (e instanceof Error ? e.message : String(e));

export function messageExportPdf(r: ResultatDocument, o: Orientation): string {
  if (r.exception) return r.message;
  if (r.message) return avecOrientation(r.message, o);
  return r.ok ? `Export PDF terminé (${libelleOrientation(o)}).` : "Échec de l'export PDF.";
}

export function messageImpression(r: ResultatDocument, o: Orientation): string {
  if (r.message) return avecOrientation(r.message, o);
  return r.ok ? `Impression prête (${libelleOrientation(o)}).` : 'Impression impossible.';
}

export function messageFicheVierge(r: ResultatDocument, o: Orientation): string {
  if (r.exception) return r.message;
  if (r.message) return avecOrientation(r.message, o);
  return r.ok ? `Fiche vierge PDF générée (${libelleOrientation(o)}).` : 'Échec fiche vierge.';
}

export const messageErreurExport = (e: unknown): string => PREFIXE_ERREUR_PDF + texteErreur(e);
export const messageErreurImpression = (e: unknown): string => PREFIXE_ERREUR_IMPRESSION + texteErreur(e);
