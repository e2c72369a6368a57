// Page-side half of the document benchmarks: timed runs exposed on `window`
// for run.mjs to call through Playwright.

import { exemplesCalcules, MODULE1, type Valeurs } from '../../src/core/catalogue';
import { verify } from '../../src/core/journal';
import { textToBase64 } from '../../src/platform/base64';
import { contenuCsv } from '../../src/documents/csvExport';
import { importCsvFile } from '../../src/documents/csvImport';
import { ecrivainLocal } from '../../src/core/batchWrite';
import { buildRecordSheet, buildSummary, type DemandeDocument } from '../../src/documents/documentBuilders';
import { structureParDefaut } from '../../src/core/identity';
import { generatePdf } from '../../src/documents/pdfGenerator';

type Figures = Record<string, number | string | boolean>;

function ventes(n: number): Valeurs[] {
  const ex = exemplesCalcules(MODULE1);
  return Array.from({ length: n }, (_, i) => ({
    ...ex[i % 3],
    id: `id-${i}`,
    numero_bon: `OND-VT-${String(i).padStart(5, '0')}`,
    nom_client: `Client ${i} — Marché Total`,
    quantite: (i % 90) + 1,
  }));
}

function demande(enregistrements: Valeurs[], extra: Partial<DemandeDocument> = {}): DemandeDocument {
  return {
    module: MODULE1,
    enregistrements,
    titre: MODULE1.objetCentral,
    orientation: 'portrait',
    typeDocument: 'fiche',
    structure: structureParDefaut(),
    devise: 'FCFA',
    ...extra,
  };
}

const pagesDe = (base64: string) => Number(/\/Type \/Pages\s*\/Count (\d+)/.exec(atob(base64))?.[1] ?? 0);

async function pdfOrThrow(m: Parameters<typeof generatePdf>[0]): Promise<string> {
  const r = await generatePdf(m);
  if (!r.ok) throw new Error(r.message);
  return r.base64;
}

/** First record sheet (the generator and its fonts load on the way), then a second one. */
async function fiches(): Promise<Figures> {
  const [a, b] = ventes(2);
  const t0 = performance.now();
  await pdfOrThrow(buildRecordSheet(demande([a])));
  const t1 = performance.now();
  await pdfOrThrow(buildRecordSheet(demande([b])));
  const t2 = performance.now();
  return { premiereMs: Math.round(t1 - t0), secondeMs: Math.round(t2 - t1) };
}

/** A landscape summary table of n records (generator already loaded). */
async function recapitulatif(n: number): Promise<Figures> {
  await pdfOrThrow(buildRecordSheet(demande(ventes(1))));
  const recs = ventes(n);
  const t0 = performance.now();
  const modele = buildSummary(demande(recs, { orientation: 'landscape', typeDocument: 'liste', titre: 'État — ' + MODULE1.nom }));
  const base64 = await pdfOrThrow(modele);
  const ms = performance.now() - t0;
  return { lignes: n, ms: Math.round(ms), pages: pagesDe(base64), octets: Math.round((base64.length * 3) / 4) };
}

/** The longest gap between two 10 ms ticks while `f` runs: how long the page stayed unresponsive. */
async function avecReactivite<T>(f: () => Promise<T>): Promise<{ r: T; pireAttenteMs: number }> {
  let dernier = performance.now();
  let pire = 0;
  const tic = setInterval(() => {
    const t = performance.now();
    pire = Math.max(pire, t - dernier);
    dernier = t;
  }, 10);
  try {
    const r = await f();
    return { r, pireAttenteMs: Math.round(pire) };
  } finally {
    clearInterval(tic);
  }
}

let dernierCsv = '';

async function exportCsv(n: number): Promise<Figures> {
  const recs = ventes(n);
  const t0 = performance.now();
  dernierCsv = contenuCsv(MODULE1, recs);
  const base64 = textToBase64(dernierCsv);
  const ms = performance.now() - t0;
  return { lignes: n, ms: Math.round(ms), octets: Math.round((base64.length * 3) / 4) };
}

async function importCsv(): Promise<Figures> {
  let progressions = 0;
  const t0 = performance.now();
  const { r, pireAttenteMs } = await avecReactivite(() =>
    importCsvFile({
      module: MODULE1,
      fichier: new Blob([dernierCsv]),
      peutEcrire: true,
      ecrire: ecrivainLocal(MODULE1.table, 'bench', false),
      onProgression: () => progressions++,
    }),
  );
  const ms = performance.now() - t0;
  if (!r.ok) throw new Error(r.message);
  const j = await verify();
  return {
    lignes: r.nb,
    ms: Math.round(ms),
    lignesParSeconde: Math.round((r.nb * 1000) / ms),
    progressions,
    pireAttenteMs,
    journalIntact: j.intact,
    entreesJournal: j.total,
  };
}

(globalThis as unknown as { veldraBench: unknown }).veldraBench = { fiches, recapitulatif, exportCsv, importCsv };
