// PDF generation. The generator and its four Roboto files are a separate
// chunk, fetched on the first document request and kept for the run, so the
// start-up bundle does not carry them.

import { base64ToBytes } from '../platform/base64';
import { errorText } from '../platform/host';
import { PREFIXE_ERREUR_PDF, type ModeleDocument } from './documentModel';
import { imagesApplicables, typeImageSure, type ImagesDocument } from './imageSources';
import { definitionPdf } from './pdfLayout';
import type PdfMake from 'pdfmake/build/pdfmake';

type Generateur = typeof PdfMake;

const POLICES = {
  Roboto: {
    normal: 'Roboto-Regular.ttf',
    bold: 'Roboto-Medium.ttf',
    italics: 'Roboto-Italic.ttf',
    bolditalics: 'Roboto-MediumItalic.ttf',
  },
};

let chargement: Promise<Generateur> | null = null;

/** The loaded generator; the first call fetches it, a failed load is tried again next time. */
export function loadGenerator(): Promise<Generateur> {
  if (!chargement) {
    const p = Promise.all([import('pdfmake/build/pdfmake'), import('pdfmake/build/vfs_fonts')]).then(([gen, polices]) => {
      const pdfMake = ((gen as { default?: Generateur }).default ?? gen) as Generateur;
      const vfs = ((polices as { default?: Record<string, string> }).default ?? polices) as Record<string, string>;
      pdfMake.addVirtualFileSystem(vfs);
      // pictures are data URLs only: the generator must never fetch anything
      pdfMake.setUrlAccessPolicy?.(() => false);
      pdfMake.fonts = POLICES;
      return pdfMake;
    });
    chargement = p;
    p.catch(() => {
      if (chargement === p) chargement = null;
    });
  }
  return chargement;
}

/** Turns a WebP data URL into a PNG data URL (the generator embeds PNG and JPEG only). */
export type ConvertisseurWebp = (dataUrl: string) => Promise<string>;

/** Browser conversion through a canvas. */
export const webpVersPngCanvas: ConvertisseurWebp = async (dataUrl) => {
  const img = new Image();
  img.src = dataUrl;
  try {
    await img.decode();
  } catch {
    throw new Error('image WebP illisible');
  }
  const canvas = document.createElement('canvas');
  canvas.width = img.naturalWidth;
  canvas.height = img.naturalHeight;
  const ctx = canvas.getContext('2d');
  if (!ctx || canvas.width === 0 || canvas.height === 0) throw new Error('image WebP illisible');
  ctx.drawImage(img, 0, 0);
  return canvas.toDataURL('image/png');
};

const NOMS_IMAGES: Record<keyof ImagesDocument, string> = { logo: 'logo', signature: 'signature', cachet: 'cachet' };

// The same logo comes back in every document: convert it once.
const conversions = new Map<string, string>();
const MAX_CONVERSIONS = 3;

function entete(dataUrl: string, n: number): Uint8Array {
  const debut = dataUrl.indexOf(',') + 1;
  return base64ToBytes(dataUrl.slice(debut, debut + Math.ceil(n / 3) * 4));
}

const commencePar = (b: Uint8Array, sig: readonly number[]) => sig.every((x, i) => b[i] === x);

/** True when the bytes start like the declared format (a stored picture may be anything). */
function signatureValide(dataUrl: string): boolean {
  const type = typeImageSure(dataUrl);
  try {
    const b = entete(dataUrl, 12);
    if (type === 'png') return commencePar(b, [0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]);
    if (type === 'jpeg') return commencePar(b, [0xff, 0xd8, 0xff]);
    if (type === 'webp') return commencePar(b, [0x52, 0x49, 0x46, 0x46]) && commencePar(b.subarray(8), [0x57, 0x45, 0x42, 0x50]);
  } catch {
    // not Base64 after all
  }
  return false;
}

/** The applicable pictures, checked, with WebP turned into PNG. Rejects with a French reason. */
export async function prepareImages(modele: ModeleDocument, convertir: ConvertisseurWebp): Promise<ImagesDocument> {
  const images = imagesApplicables(modele.structure);
  const out: ImagesDocument = { logo: null, signature: null, cachet: null };
  for (const k of Object.keys(out) as (keyof ImagesDocument)[]) {
    const url = images[k];
    if (!url) continue;
    if (!signatureValide(url)) throw new Error(`image illisible (${NOMS_IMAGES[k]})`);
    if (typeImageSure(url) !== 'webp') {
      out[k] = url;
      continue;
    }
    let png = conversions.get(url);
    if (!png) {
      png = await convertir(url);
      if (conversions.size >= MAX_CONVERSIONS) conversions.delete(conversions.keys().next().value as string);
      conversions.set(url, png);
    }
    out[k] = png;
  }
  return out;
}

export type ResultatPdf = { ok: true; base64: string } | { ok: false; message: string };

/** GeneratePdf: the document's PDF as Base64, or "Erreur export PDF : " and the reason. */
export async function generatePdf(modele: ModeleDocument, convertir: ConvertisseurWebp = webpVersPngCanvas): Promise<ResultatPdf> {
  try {
    const [pdfMake, images] = await Promise.all([loadGenerator(), prepareImages(modele, convertir)]);
    const base64 = await pdfMake.createPdf(definitionPdf(modele, images)).getBase64();
    return { ok: true, base64 };
  } catch (e) {
    return { ok: false, message: PREFIXE_ERREUR_PDF + errorText(e) };
  }
}
