// A picture chosen for the documents (logo, signature, stamp) is checked and
// reduced once, at import: only PNG, JPEG and WebP that really decode are
// taken, and a photo is brought down to what an A4 page can show, so that
// every PDF afterwards stays small and never fails on an unreadable picture.

import { bytesToBase64 } from '../platform/base64';

export type ImagePreparee = { ok: true; dataUrl: string } | { ok: false; message: string };

/** Turns a chosen file into the data URL to store, or a French refusal. */
export type PreparateurImage = (fichier: Blob) => Promise<ImagePreparee>;

/** Long side of a stored picture: an A4 page at about 150 dpi. */
export const COTE_MAX_PX = 1200;
/** A picture that needs no reduction is kept as it is up to this size. */
export const OCTETS_MAX_INTACT = 300_000;
const QUALITE_JPEG = 0.85;

export const MESSAGE_IMAGE_REFUSEE =
  "Ce fichier n'est pas une image PNG, JPEG ou WebP lisible : le visuel précédent est conservé.";

type Format = 'png' | 'jpeg' | 'webp';
const MIME: Record<Format, string> = { png: 'image/png', jpeg: 'image/jpeg', webp: 'image/webp' };

const commence = (b: Uint8Array, sig: readonly number[], depuis = 0) => sig.every((x, i) => b[depuis + i] === x);

/** The format the first bytes announce; null for anything else (SVG, PDF, text…). */
export function formatImage(debut: Uint8Array): Format | null {
  if (commence(debut, [0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a])) return 'png';
  if (commence(debut, [0xff, 0xd8, 0xff])) return 'jpeg';
  if (commence(debut, [0x52, 0x49, 0x46, 0x46]) && commence(debut, [0x57, 0x45, 0x42, 0x50], 8)) return 'webp';
  return null;
}

/** Size that fits `cote` on the long side, never enlarged. */
export function tailleReduite(largeur: number, hauteur: number, cote = COTE_MAX_PX): { largeur: number; hauteur: number } {
  const f = Math.min(1, cote / Math.max(largeur, hauteur));
  return { largeur: Math.max(1, Math.round(largeur * f)), hauteur: Math.max(1, Math.round(hauteur * f)) };
}

type Source = { dessin: CanvasImageSource; largeur: number; hauteur: number; fermer(): void };

async function decoder(fichier: Blob): Promise<Source | null> {
  if (typeof createImageBitmap === 'function') {
    try {
      const b = await createImageBitmap(fichier);
      return { dessin: b, largeur: b.width, hauteur: b.height, fermer: () => b.close() };
    } catch {
      return null;
    }
  }
  const url = URL.createObjectURL(fichier);
  const img = new Image();
  img.src = url;
  try {
    await img.decode();
  } catch {
    URL.revokeObjectURL(url);
    return null;
  }
  return { dessin: img, largeur: img.naturalWidth, hauteur: img.naturalHeight, fermer: () => URL.revokeObjectURL(url) };
}

function aDeLaTransparence(ctx: CanvasRenderingContext2D, largeur: number, hauteur: number): boolean {
  const px = ctx.getImageData(0, 0, largeur, hauteur).data;
  for (let i = 3; i < px.length; i += 4) if (px[i] < 255) return true;
  return false;
}

function encoder(canvas: HTMLCanvasElement, mime: string): Promise<Blob | null> {
  return new Promise((resolve) => canvas.toBlob(resolve, mime, QUALITE_JPEG));
}

const dataUrl = async (b: Blob, mime: string) => `data:${mime};base64,${bytesToBase64(new Uint8Array(await b.arrayBuffer()))}`;

/** Browser preparation: signature, decoding, reduction and re-encoding through a canvas. */
export const prepareImage: PreparateurImage = async (fichier) => {
  const refus: ImagePreparee = { ok: false, message: MESSAGE_IMAGE_REFUSEE };
  let format: Format | null;
  try {
    format = formatImage(new Uint8Array(await fichier.slice(0, 12).arrayBuffer()));
  } catch {
    return refus;
  }
  if (!format) return refus;
  const source = await decoder(fichier);
  if (!source || source.largeur === 0 || source.hauteur === 0) {
    source?.fermer();
    return refus;
  }
  try {
    const cible = tailleReduite(source.largeur, source.hauteur);
    const reduite = cible.largeur !== source.largeur || cible.hauteur !== source.hauteur;
    // a small picture keeps its own bytes, with the type its bytes announce
    if (!reduite && fichier.size <= OCTETS_MAX_INTACT) return { ok: true, dataUrl: await dataUrl(fichier, MIME[format]) };
    const canvas = document.createElement('canvas');
    canvas.width = cible.largeur;
    canvas.height = cible.hauteur;
    const ctx = canvas.getContext('2d');
    if (!ctx) return refus;
    ctx.imageSmoothingQuality = 'high';
    ctx.drawImage(source.dessin, 0, 0, cible.largeur, cible.hauteur);
    const mime = format !== 'jpeg' && aDeLaTransparence(ctx, cible.largeur, cible.hauteur) ? MIME.png : MIME.jpeg;
    const blob = await encoder(canvas, mime);
    return blob ? { ok: true, dataUrl: await dataUrl(blob, mime) } : refus;
  } catch {
    return refus;
  } finally {
    source.fermer();
  }
};
