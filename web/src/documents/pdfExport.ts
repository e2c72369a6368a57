// PDF exports through the save-file operation.

import type { ModuleDef } from '../core/catalogue';
import { saveLocalFile } from '../platform/saveFile';
import type { Enregistreur } from './csvExport';
import { buildBlankSheet, nomFicheVierge } from './documentBuilders';
import type { ModeleDocument, ResultatDocument } from './documentModel';
import type { Structure } from '../core/identity';
import { readOrientation } from './orientation';
import type { Orientation } from './pageProfiles';
import { generatePdf, webpVersPngCanvas, type ConvertisseurWebp } from './pdfGenerator';

export const TYPE_PDF = 'application/pdf';

export interface DependancesPdf {
  enregistrer?: Enregistreur;
  convertir?: ConvertisseurWebp;
}

const avecExtension = (nom: string) => (/\.pdf$/i.test(nom) ? nom : `${nom}.pdf`);

/** ExportPdf: generates the PDF and saves it; a failed generation writes nothing. */
export async function exportPdf(modele: ModeleDocument, nomFichier: string, openAfter: boolean, d: DependancesPdf = {}): Promise<ResultatDocument> {
  const pdf = await generatePdf(modele, d.convertir ?? webpVersPngCanvas);
  if (!pdf.ok) return { ok: false, message: pdf.message, exception: true };
  const r = await (d.enregistrer ?? saveLocalFile)(avecExtension(nomFichier), TYPE_PDF, pdf.base64, openAfter);
  return r.chemin ? { ok: r.ok, message: r.message, chemin: r.chemin } : { ok: r.ok, message: r.message };
}

/** ExportBlankForm: the module's blank form, in the given orientation or the stored one for blank forms. */
export async function exportBlankSheet(
  module: ModuleDef,
  structure: Structure,
  orientation: Orientation | undefined = undefined,
  d: DependancesPdf = {},
): Promise<ResultatDocument & { orientation: Orientation }> {
  const o = orientation ?? readOrientation('vierge');
  const r = await exportPdf(buildBlankSheet(module, structure, o), nomFicheVierge(module.id, o), false, d);
  return { ...r, orientation: o };
}
