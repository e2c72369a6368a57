// What a derivation worker is asked and answers. The hash itself is security/credentials'
// hashSecret, the one the page uses too; in a worker it runs without yielding, as nothing else waits.

import { hashSecret } from '../security/credentials';

export interface DemandeDerivation {
  secret: string;
  selHex: string;
  iterations: number;
}

export type ReponseDerivation = { ok: true; hash: string } | { ok: false; message: string };

/** One derivation as a worker runs it; a malformed request is answered, never thrown. */
export async function derive(d: DemandeDerivation): Promise<ReponseDerivation> {
  if (typeof d?.secret !== 'string' || typeof d.selHex !== 'string') return { ok: false, message: 'Demande de dérivation invalide.' };
  try {
    return { ok: true, hash: await hashSecret(d.secret, d.selHex, d.iterations, undefined, false) };
  } catch (e) {
    return { ok: false, message: e instanceof Error ? e.message : 'Dérivation impossible.' };
  }
}
