// Backup and package benchmark in real Chromium: `node bench/sync/run.mjs` from web/.
// With BENCH_RECORDS records over the five tables (10 000 by default) it prints
// backup export and restore (beyond the key derivation, file size), package
// export, import of all-new records, and import with BENCH_CONFLICTS conflicts.
import { buildBench, launchChromium, serveDir } from '../harness.mjs';

const RECORDS = Number(process.env.BENCH_RECORDS ?? 10000);
const CONFLICTS = Number(process.env.BENCH_CONFLICTS ?? 100);

const dist = buildBench('sync');
const { server, url } = await serveDir(dist);

const browser = await launchChromium();
try {
  const context = await browser.newContext();
  const page = await context.newPage();
  page.on('pageerror', (e) => console.error('page error:', e.message));
  await page.goto(url);
  await page.waitForFunction(() => 'veldraBench' in globalThis);
  const run = async (label, fn, arg) => {
    const figures = await page.evaluate(fn, arg);
    console.log(`${label.padEnd(40)} ${JSON.stringify(figures)}`);
  };
  console.log(`Chromium ${browser.version()} · ${RECORDS} fiches sur les cinq tables (ms, MB)`);
  await page.evaluate((n) => globalThis.veldraBench.remplir(n), RECORDS);
  await run('backup export', () => globalThis.veldraBench.exportSauvegarde());
  await run('backup restore (over the same records)', () => globalThis.veldraBench.restauration());
  await run('package export', () => globalThis.veldraBench.exportPaquet());
  await page.evaluate(() => globalThis.veldraBench.viderBase());
  await run('package import, all new', () => globalThis.veldraBench.importPaquet());
  await page.evaluate((n) => globalThis.veldraBench.diverger(n), CONFLICTS);
  await run(`package import, ${CONFLICTS} conflicts`, () => globalThis.veldraBench.importPaquet());
  await context.close();
} finally {
  await browser.close();
  server.close();
}
