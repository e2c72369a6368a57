// The credential derivations of a collaborator's login, run side by side.
// Each costs 600 000 PBKDF2 rounds in plain JavaScript (no Web Crypto on a
// plain-http page): several seconds on a cheap phone. They are independent, so
// each gets its own Web Worker and the page stays responsive; where a worker
// cannot be made or fails, that derivation runs on the page with the data
// core's portable path, which yields between slices.

import { hashSecret, PBKDF2_ITERATIONS } from '../security/credentials';
import type { ReponseDerivation } from './hashTask';

export interface TacheDerivation {
  secret: string;
  selHex: string;
}

/** Derives every task; the hashes come back in the tasks' order. Rejects on a malformed salt. */
export type Deriveur = (taches: readonly TacheDerivation[]) => Promise<string[]>;

/** Makes one worker, or null where the page cannot have one. */
export type FabriqueWorker = () => Worker | null;

export function fabriqueParDefaut(): Worker | null {
  if (typeof Worker !== 'function') return null;
  try {
    return new Worker(new URL('./hashWorker.ts', import.meta.url), { type: 'module' });
  } catch {
    return null;
  }
}

/** One derivation on the page's own thread. */
export function deriveOnPage(t: TacheDerivation, iterations: number): Promise<string> {
  return hashSecret(t.secret, t.selHex, iterations);
}

function dansUnWorker(fabrique: FabriqueWorker, t: TacheDerivation, iterations: number): Promise<string> {
  const w = fabrique();
  if (!w) return deriveOnPage(t, iterations);
  return new Promise<string>((resoudre, rejeter) => {
    let fini = false;
    const finir = () => {
      fini = true;
      w.terminate();
    };
    w.onmessage = (e: MessageEvent<ReponseDerivation>) => {
      if (fini) return;
      finir();
      const r = e.data;
      if (r && r.ok && typeof r.hash === 'string') resoudre(r.hash);
      else rejeter(new Error(r && !r.ok ? r.message : 'Dérivation impossible.'));
    };
    // A worker that cannot load or dies: the page does the work itself.
    w.onerror = (ev) => {
      ev.preventDefault?.();
      if (fini) return;
      finir();
      deriveOnPage(t, iterations).then(resoudre, rejeter);
    };
    w.postMessage({ secret: t.secret, selHex: t.selHex, iterations });
  });
}

/** The derivations in parallel workers (page fallback per task). */
export function deriveurParallele(iterations: number = PBKDF2_ITERATIONS, fabrique: FabriqueWorker = fabriqueParDefaut): Deriveur {
  return (taches) => Promise.all(taches.map((t) => dansUnWorker(fabrique, t, iterations)));
}
