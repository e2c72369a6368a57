// The one way every export leaves the application: the desktop host's
// documents folder, the mobile host's, or a browser download.

import { NOM_APPLICATION } from './appIdentity';
import { reduireNomAscii } from './asciiName';
import { base64ToBytes } from './base64';
import { desktopBridge, errorText, mobilePlugin } from './host';

export interface ResultatEnregistrement {
  ok: boolean;
  /** Full path of the written file; the file name for a browser download. */
  chemin?: string;
  message: string;
}

export const NOM_PRODUIT = NOM_APPLICATION;

/** Delay before a download's object URL is released (the browser must have read it). */
export const DELAI_LIBERATION_MS = 1500;

/** Saves Base64 content under a file name. Never throws: failures come back as { ok: false }. */
export async function saveLocalFile(
  nomFichier: string,
  typeMime: string,
  contenuBase64: string,
  openAfter = false,
): Promise<ResultatEnregistrement> {
  const dossierApp = reduireNomAscii(NOM_PRODUIT);

  const bridge = desktopBridge();
  if (bridge) {
    try {
      const chemin = await bridge.invoke('enregistrer_fichier_local', {
        dossierApp,
        nomFichier,
        contenuBase64,
        ouvrirApres: openAfter,
      });
      if (typeof chemin !== 'string' || chemin === '') throw new Error('chemin absent de la réponse');
      return { ok: true, chemin, message: `Fichier enregistré dans : ${chemin}` };
    } catch (raison) {
      return { ok: false, message: `Échec d'enregistrement Windows : ${errorText(raison)}` };
    }
  }

  const plugin = mobilePlugin();
  if (plugin) {
    try {
      const reponse = await plugin.saveFile({ nomFichier, typeMime, contenuBase64, dossierApp, ouvrirApres: openAfter });
      const chemin = reponse?.chemin;
      if (typeof chemin !== 'string' || chemin === '') throw new Error('chemin absent de la réponse');
      return { ok: true, chemin, message: `Fichier enregistré dans : ${chemin}` };
    } catch (raison) {
      return { ok: false, message: `Échec d'enregistrement Android : ${errorText(raison)}` };
    }
  }

  try {
    telecharger(nomFichier, typeMime, base64ToBytes(contenuBase64));
    return { ok: true, chemin: nomFichier, message: `Fichier « ${nomFichier} » téléchargé.` };
  } catch (raison) {
    return { ok: false, message: `Échec du téléchargement : ${errorText(raison)}` };
  }
}

function telecharger(nomFichier: string, typeMime: string, octets: Uint8Array<ArrayBuffer>): void {
  const url = URL.createObjectURL(new Blob([octets], { type: typeMime }));
  try {
    const lien = document.createElement('a');
    lien.href = url;
    lien.download = nomFichier;
    lien.rel = 'noopener';
    lien.style.display = 'none';
    document.body.appendChild(lien);
    lien.click();
    lien.remove();
  } catch (raison) {
    URL.revokeObjectURL(url);
    throw raison;
  }
  setTimeout(() => URL.revokeObjectURL(url), DELAI_LIBERATION_MS);
}
