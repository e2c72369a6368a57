// Document benchmarks in real Chromium: `node bench/documents/run.mjs` from web/.
// Prints the time to the first and to a second record-sheet PDF, landscape
// summary tables of 1 000 and 5 000 records, a 10 000-row CSV export and its
// import, then the application's start-up bundle and the generator's chunks.
import { execFileSync } from 'node:child_process';
import { readdir, readFile, stat } from 'node:fs/promises';
import { createServer } from 'node:http';
import { tmpdir } from 'node:os';
import { dirname, extname, join, normalize, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { gzipSync } from 'node:zlib';
import { chromium } from 'playwright-core';

const benchDir = dirname(fileURLToPath(import.meta.url));
const webDir = resolve(benchDir, '..', '..');
const dist = join(tmpdir(), 'veldra-documents-bench');
const appDist = join(tmpdir(), 'veldra-documents-bench-app');
const CSV_ROWS = Number(process.env.BENCH_CSV ?? 10000);
const TABLES = (process.env.BENCH_TABLES ?? '1000,5000').split(',').map(Number);

execFileSync('npx', ['--no-install', 'vite', 'build', '--config', 'bench/documents/vite.config.ts'], { cwd: webDir, stdio: 'inherit' });

const TYPES = { '.html': 'text/html; charset=utf-8', '.js': 'text/javascript; charset=utf-8' };
const server = createServer(async (req, res) => {
  const path = normalize(decodeURIComponent(new URL(req.url ?? '/', 'http://x').pathname));
  const file = join(dist, path === '/' ? 'index.html' : path);
  if (!file.startsWith(dist)) return void res.writeHead(403).end();
  let body;
  try {
    body = await readFile(file);
  } catch {
    return void res.writeHead(404).end();
  }
  res.writeHead(200, { 'content-type': TYPES[extname(file)] ?? 'application/octet-stream' }).end(body);
});
await new Promise((r) => server.listen(0, '127.0.0.1', r));
const url = `http://127.0.0.1:${server.address().port}/`;

const browser = await chromium.launch({
  executablePath: process.env.CHROMIUM ?? '/usr/bin/chromium',
  args: ['--no-sandbox', '--disable-gpu', '--disable-background-networking', '--disable-component-update', '--disable-sync'],
});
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
