// Page-side half of the certificate benchmark: timed runs exposed on `window`
// for run.mjs to call through Playwright.

import { MODULE3 } from '../../src/core/catalogue';
import { certificateRequest, diplomaRequest } from '../../src/training/title';
import { titlePdfBase64 } from '../../src/training/titlePdf';

type Figures = Record<string, number | string | boolean>;

const certificat = certificateRequest(MODULE3, { note: 16, date_reussite: '28/11/2026', date_delivrance: '28/11/2026', reference: 'CERT-OND-MODULE3-4821' });
const pagesDe = (base64: string) => Number(/\/Type \/Pages\s*\/Count (\d+)/.exec(atob(base64))?.[1] ?? 0);

async function chrono(f: () => Promise<string>): Promise<{ ms: number; pages: number; kB: number }> {
  const t0 = performance.now();
  const b64 = await f();
  return { ms: performance.now() - t0, pages: pagesDe(b64), kB: Math.round((b64.length * 3) / 4 / 1024) };
}

/** The first certificate of a run: the generator, its fonts and the pictures load on the way. */
async function froid(): Promise<Figures> {
  const r = await chrono(() => titlePdfBase64(certificat, 'Awa Ndinga'));
  return { ms: Math.round(r.ms), pages: r.pages, kB: r.kB };
}

/** n certificates (and one diploma) once everything is loaded (after `froid`). */
async function charge(n: number): Promise<Figures> {
  const temps: number[] = [];
  for (let i = 0; i < n; i++) temps.push((await chrono(() => titlePdfBase64(certificat, `Apprenant ${i}`))).ms);
  temps.sort((a, b) => a - b);
  const diplome = await chrono(() => titlePdfBase64(diplomaRequest(), 'Awa Ndinga'));
  return {
    runs: n,
    medianMs: Math.round(temps[Math.floor(n / 2)]),
    maxMs: Math.round(temps[n - 1]),
    diplomaMs: Math.round(diplome.ms),
    diplomaPages: diplome.pages,
  };
}

Object.assign(globalThis, { veldraBench: { froid, charge } });
