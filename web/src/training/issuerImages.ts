// The issuer's pictures as data URLs for the PDF, read once per run.

import { bytesToBase64 } from '../platform/base64';
import { EDITEUR } from '../platform/issuer';
import type { ImagesEditeur } from './titleDocument';

/** Reads a file of the application's static files as bytes. */
export type LecteurFichier = (chemin: string) => Promise<Uint8Array>;

const readOverHttp: LecteurFichier = async (chemin) => {
  const reponse = await fetch(chemin);
  if (!reponse.ok) throw new Error(`${chemin} : HTTP ${reponse.status}`);
  return new Uint8Array(await reponse.arrayBuffer());
};

let chargement: Promise<ImagesEditeur> | null = null;

/** The three PNG pictures; a failed read is retried on the next call. */
export function loadIssuerImages(read: LecteurFichier = readOverHttp): Promise<ImagesEditeur> {
  if (!chargement) {
    const enCours = (async () => {
      const [logo, signature, cachet] = await Promise.all(
        [EDITEUR.logo, EDITEUR.signature, EDITEUR.cachet].map(async (c) => 'data:image/png;base64,' + bytesToBase64(await read(c))),
      );
      return { logo, signature, cachet };
    })();
    chargement = enCours;
    enCours.catch(() => {
      if (chargement === enCours) chargement = null;
    });
  }
  return chargement;
}
