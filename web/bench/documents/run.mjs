// Document benchmarks in real Chromium: `node bench/documents/run.mjs` from web/.
// Prints the time to the first and to a second record-sheet PDF, landscape
// summary tables of 1 000 and 5 000 records, a 10 000-row CSV export and its
// import, then the application's start-up bundle and the generator's chunks.
import { execFileSync } from 'node:child_process';
import { readdir, readFile, stat } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { gzipSync } from 'node:zlib';
import { buildBench, launchChromium, serveDir, webDir } from '../harness.mjs';

const appDist = join(tmpdir(), 'veldra-documents-bench-app');
const CSV_ROWS = Number(process.env.BENCH_CSV ?? 10000);
const TABLES = (process.env.BENCH_TABLES ?? '1000,5000').split(',').map(Number);

const dist = buildBench('documents');
const { server, url } = await serveDir(dist);

const browser = await launchChromium();
try {
  console.log(`Chromium ${browser.version()}`);
  const openPage = async () => {
    const context = await browser.newContext();
    const page = await context.newPage();
    page.on('pageerror', (e) => console.error('page error:', e.message));
    await page.goto(url);
    await page.waitForFunction(() => 'veldraBench' in globalThis);
    // main-thread busy time: on a shared machine it says more than wall time
    const cdp = await context.newCDPSession(page);
    await cdp.send('Performance.enable');
    const busy = async () => (await cdp.send('Performance.getMetrics')).metrics.find((m) => m.name === 'TaskDuration').value * 1000;
    const measure = async (label, fn, arg) => {
      const b0 = await busy();
      const figures = await page.evaluate(fn, arg);
      figures.mainThreadBusyMs = Math.round((await busy()) - b0);
      console.log(`${label.padEnd(40)} ${JSON.stringify(figures)}`);
    };
    return { context, measure };
  };
  // a fresh page per figure: nothing loaded, an empty database
  const once = async (label, fn, arg) => {
    const { context, measure } = await openPage();
    await measure(label, fn, arg);
    await context.close();
  };
  await once('record sheet PDF: first, second', () => globalThis.veldraBench.fiches());
  for (const n of TABLES) await once(`landscape summary table, ${n} records`, (k) => globalThis.veldraBench.recapitulatif(k), n);
  const { context, measure } = await openPage();
  await measure(`CSV export, ${CSV_ROWS} records`, (k) => globalThis.veldraBench.exportCsv(k), CSV_ROWS);
  await measure('CSV import of that file', () => globalThis.veldraBench.importCsv());
  await context.close();
} finally {
  await browser.close();
  server.close();
}

// The application as it ships: what loads at start-up, and the chunks fetched later.
execFileSync('npx', ['--no-install', 'vite', 'build', '--logLevel', 'warn', '--outDir', appDist, '--emptyOutDir'], { cwd: webDir, stdio: 'inherit' });
const html = await readFile(join(appDist, 'index.html'), 'utf8');
const assets = join(appDist, 'assets');
const kb = (n) => `${(n / 1024).toFixed(1)} kB`;
for (const f of (await readdir(assets)).filter((f) => f.endsWith('.js')).sort()) {
  const body = await readFile(join(assets, f));
  const when = html.includes(`assets/${f}`) ? 'start-up' : 'on demand';
  console.log(`bundle ${when.padEnd(9)} ${f.padEnd(34)} ${kb((await stat(join(assets, f))).size).padStart(10)} (gzip ${kb(gzipSync(body).length)})`);
}
