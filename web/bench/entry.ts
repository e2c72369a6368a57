// Page-side half of the data-core benchmarks: exposes timed runs on `window`
// for run.mjs to call through Playwright.

import { getDb, inWriteTx, TABLES } from '../src/core/db';
import { appendInTx, verify } from '../src/core/journal';
import { upsert } from '../src/core/records';
import { pbkdf2Portable, pbkdf2Subtle, subtleOrNull, utf8, hexToBytes } from '../src/platform/crypto';

interface Figures {
  [name: string]: number | string | boolean;
}

async function upserts(n: number): Promise<Figures> {
  const t0 = performance.now();
  for (let i = 0; i < n; i++) {
    const r = await upsert(
      'ventes_piscicoles',
      { numero_bon: `OND-VT-${i}`, nom_client: `Client ${i}`, quantite: i % 97, prix_unitaire: 2500, statut: 'Pesé & Payé comptant' },
      'bench',
    );
    if (!r.ok) throw new Error(r.message);
  }
  const ms = performance.now() - t0;
  return { records: n, ms: Math.round(ms), perSecond: Math.round((n * 1000) / ms) };
}

async function fillJournal(n: number, batch = 1000): Promise<Figures> {
  const db = await getDb();
  const t0 = performance.now();
  for (let done = 0; done < n; done += batch) {
    await inWriteTx(db, [TABLES.journal], async (tx) => {
      for (let i = done; i < Math.min(n, done + batch); i++) await appendInTx(tx, 'bench', 'CREATION', `ventes_piscicoles:${i}`, 'version=1');
    });
  }
  return { entries: n, fillMs: Math.round(performance.now() - t0) };
}

async function verifyJournal(): Promise<Figures> {
  const t0 = performance.now();
  const r = await verify();
  const ms = performance.now() - t0;
  if (!r.ok) throw new Error(r.message);
  return { intact: r.intact, total: r.total, ms: Math.round(ms), entriesPerSecond: Math.round((r.total * 1000) / ms) };
}

async function pbkdf2(iterations: number): Promise<Figures> {
  const salt = hexToBytes('00112233445566778899aabbccddeeff')!;
  const subtle = subtleOrNull();
  const out: Figures = { iterations, secureContext: globalThis.isSecureContext };
  if (subtle) {
    const t0 = performance.now();
    await pbkdf2Subtle(subtle, utf8('482913'), salt, iterations, 32);
    out.webCryptoMs = Math.round(performance.now() - t0);
  }
  const t1 = performance.now();
  await pbkdf2Portable(utf8('482913'), salt, iterations, 32);
  out.portableMs = Math.round(performance.now() - t1);
  return out;
}

(globalThis as unknown as { veldraBench: unknown }).veldraBench = { upserts, fillJournal, verifyJournal, pbkdf2 };
