// Which stored pictures a document may show. A stored value goes into an
// image source only when it is a Base64 data URL of PNG, JPEG or WebP, so it
// can never leave the attribute nor make a renderer fetch anything.

import type { Structure } from '../core/identity';

const DATA_URL_SURE = /^data:image\/(png|jpeg|webp);base64,[A-Za-z0-9+/]*={0,2}$/;

export type TypeImage = 'png' | 'jpeg' | 'webp';

/** The kind of a safe image data URL, or null for anything else. */
export function typeImageSure(url: unknown): TypeImage | null {
  if (typeof url !== 'string') return null;
  const m = DATA_URL_SURE.exec(url);
  return m ? (m[1] as TypeImage) : null;
}

/** The URL itself when it is a safe image data URL, else null. */
export function sourceSure(url: unknown): string | null {
  return typeImageSure(url) ? (url as string) : null;
}

export interface ImagesDocument {
  logo: string | null;
  signature: string | null;
  cachet: string | null;
}

/** The pictures that apply: flag on, data URL present and safe. */
export function imagesApplicables(s: Structure): ImagesDocument {
  return {
    logo: s.afficherLogo === true ? sourceSure(s.logoDataUrl) : null,
    signature: s.apposerSignature === true ? sourceSure(s.signatureDataUrl) : null,
    cachet: s.apposerCachet === true ? sourceSure(s.cachetDataUrl) : null,
  };
}
