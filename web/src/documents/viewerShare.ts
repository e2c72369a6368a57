// The viewer's own status texts and its share action.

import { saveLocalFile } from '../platform/saveFile';
import type { Enregistreur } from './csvExport';
import { motOrientation, type Orientation } from './pageProfiles';
import type { ResultatPdf } from './pdfGenerator';
import { TYPE_PDF } from './pdfExport';

export const statutImpression = (o: Orientation): string => `Ouverture de la boîte d'impression A4 ${motOrientation(o)}…`;
export const statutEnregistrement = (o: Orientation): string => `Enregistrement du PDF A4 ${motOrientation(o)}…`;
export const STATUT_PREPARATION_PARTAGE = 'Préparation du partage PDF…';
export const STATUT_PARTAGE_IMPOSSIBLE = 'Partage PDF impossible.';

/** Name of the shared PDF when the caller gives none. */
export const nomPdfParDefaut = (o: Orientation): string => `document-veldra-${o}.pdf`;

export interface Partage {
  /** The caller's share action (a one-record document: its WhatsApp summary). */
  partager?: () => Promise<unknown> | void;
  generatePdf?: () => Promise<ResultatPdf>;
  nomFichier: string;
  /** The PDF generated earlier in this viewer, kept until it closes. */
  cache: { base64: string | null };
  setStatut: (t: string) => void;
  enregistrer?: Enregistreur;
}

/** Share: the caller's action, else the PDF itself saved under its name, ready to be sent. */
export async function shareDocument(p: Partage): Promise<void> {
  if (p.partager) {
    await p.partager();
    return;
  }
  if (!p.generatePdf) return;
  p.setStatut(STATUT_PREPARATION_PARTAGE);
  let base64 = p.cache.base64;
  if (!base64) {
    let r: ResultatPdf;
    try {
      r = await p.generatePdf();
    } catch {
      r = { ok: false, message: '' };
    }
    if (!r.ok) {
      p.setStatut(STATUT_PARTAGE_IMPOSSIBLE);
      return;
    }
    base64 = r.base64;
    p.cache.base64 = base64;
  }
  const s = await (p.enregistrer ?? saveLocalFile)(p.nomFichier, TYPE_PDF, base64, false);
  p.setStatut(s.ok ? `Fichier prêt à partager : ${s.chemin || p.nomFichier}` : s.message);
}
