// Printing through the web view's own dialog: the print page goes into an
// invisible frame whose content is printed. Every path ends in a print
// dialog; printing never reports a failure.

import type { ModeleDocument, ResultatDocument } from './documentModel';
import { pageImpression } from './printPage';

export const MESSAGE_IMPRESSION_ENVOYEE = "Aperçu d'impression A4 envoyé vers l'imprimante.";
export const MESSAGE_FENETRE_IMPRESSION = "Fenêtre d'impression ouverte.";

/** Time left to the frame to lay its page out before the dialog opens. */
export const DELAI_IMPRESSION_MS = 180;
/** Time after which the frame is removed. */
export const DELAI_RETRAIT_MS = 3000;

function printWindow(win: Window): void {
  try {
    win.print();
  } catch {
    // nothing more can be done
  }
}

/** Prints a whole HTML page through an invisible frame of `win`'s document. */
export function printHtml(html: string, win: Window = window): ResultatDocument {
  let cadre: HTMLIFrameElement | null = null;
  try {
    const doc = win.document;
    cadre = doc.createElement('iframe');
    cadre.setAttribute('aria-hidden', 'true');
    cadre.tabIndex = -1;
    cadre.style.cssText = 'position:fixed;right:0;bottom:0;width:0;height:0;border:0;visibility:hidden';
    doc.body.appendChild(cadre);
    const docCadre = cadre.contentDocument ?? cadre.contentWindow?.document ?? null;
    if (!docCadre) {
      cadre.remove();
      printWindow(win);
      return { ok: true, message: MESSAGE_FENETRE_IMPRESSION };
    }
    docCadre.open();
    docCadre.write(html);
    docCadre.close();
    const c = cadre;
    win.setTimeout(() => {
      try {
        const fen = c.contentWindow;
        if (!fen) throw new Error('cadre sans fenêtre');
        fen.focus();
        fen.print();
      } catch {
        printWindow(win);
      }
      win.setTimeout(() => c.remove(), DELAI_RETRAIT_MS);
    }, DELAI_IMPRESSION_MS);
    return { ok: true, message: MESSAGE_IMPRESSION_ENVOYEE };
  } catch {
    cadre?.remove();
    printWindow(win);
    return { ok: true, message: MESSAGE_FENETRE_IMPRESSION };
  }
}

/** PrintDocument: the document's print page handed to the print dialog. */
export function printDocument(modele: ModeleDocument, win: Window = window): ResultatDocument {
  let html: string;
  try {
    html = pageImpression(modele);
  } catch {
    printWindow(win);
    return { ok: true, message: MESSAGE_FENETRE_IMPRESSION };
  }
  return printHtml(html, win);
}
