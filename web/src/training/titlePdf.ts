// Certificate and diploma PDFs: generated with the shared PDF generator and
// saved through the save-file operation (not opened afterwards).

import { loadGenerator } from '../documents/pdfGenerator';
import { errorText } from '../platform/host';
import { saveLocalFile, type ResultatEnregistrement } from '../platform/saveFile';
import { loadIssuerImages } from './issuerImages';
import { type DemandeTitre, titleFileName } from './title';
import { titleDocument } from './titleDocument';

/** The title's PDF as Base64. Rejects when the generator or a picture fails. */
export async function titlePdfBase64(d: DemandeTitre, apprenant: string): Promise<string> {
  const [pdfMake, images] = await Promise.all([loadGenerator(), loadIssuerImages()]);
  return pdfMake.createPdf(titleDocument(d, apprenant, images)).getBase64();
}

export type Enregistreur = (nom: string, type: string, base64: string, ouvrirApres: boolean) => Promise<ResultatEnregistrement>;

/** Builds and saves the title; a failed generation writes nothing. */
export async function exportTitlePdf(d: DemandeTitre, apprenant: string, save: Enregistreur = saveLocalFile): Promise<ResultatEnregistrement> {
  let base64: string;
  try {
    base64 = await titlePdfBase64(d, apprenant);
  } catch (e) {
    return { ok: false, message: 'Erreur export PDF : ' + errorText(e) };
  }
  return save(titleFileName(d), 'application/pdf', base64, false);
}
