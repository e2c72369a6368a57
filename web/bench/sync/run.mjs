// Backup and package benchmark in real Chromium: `node bench/sync/run.mjs` from web/.
// With BENCH_RECORDS records over the five tables (10 000 by default) it prints
// backup export and restore (beyond the key derivation, file size), package
// export, import of all-new records, and import with BENCH_CONFLICTS conflicts.
import { execFileSync } from 'node:child_process';
import { readFile } from 'node:fs/promises';
import { createServer } from 'node:http';
import { tmpdir } from 'node:os';
import { dirname, extname, join, normalize, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';

const benchDir = dirname(fileURLToPath(import.meta.url));
const webDir = resolve(benchDir, '..', '..');
const dist = join(tmpdir(), 'veldra-sync-bench');
const RECORDS = Number(process.env.BENCH_RECORDS ?? 10000);
const CONFLICTS = Number(process.env.BENCH_CONFLICTS ?? 100);

execFileSync('npx', ['--no-install', 'vite', 'build', '--config', 'bench/sync/vite.config.ts'], { cwd: webDir, stdio: 'inherit' });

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
