// Workspace benchmark in real Chromium: `node bench/workspace/run.mjs` from web/.
// With BENCH_RECORDS sales in module 1 (10 000 by default) it prints the median
// and spread of: opening the module until the list shows, one search keystroke,
// one click on a column header, and opening a record.
import { execFileSync } from 'node:child_process';
import { readFile } from 'node:fs/promises';
import { createServer } from 'node:http';
import { tmpdir } from 'node:os';
import { dirname, extname, join, normalize, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';

const benchDir = dirname(fileURLToPath(import.meta.url));
const webDir = resolve(benchDir, '..', '..');
const dist = join(tmpdir(), 'veldra-workspace-bench');
const RECORDS = Number(process.env.BENCH_RECORDS ?? 10000);
const ROUNDS = Number(process.env.BENCH_ROUNDS ?? 15);

execFileSync('npx', ['--no-install', 'vite', 'build', '--config', 'bench/workspace/vite.config.ts'], { cwd: webDir, stdio: 'inherit' });

const TYPES = { '.html': 'text/html; charset=utf-8', '.js': 'text/javascript; charset=utf-8', '.css': 'text/css; charset=utf-8' };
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

const stats = (xs) => {
  const s = [...xs].sort((a, b) => a - b);
  const q = (p) => s[Math.min(s.length - 1, Math.floor(p * s.length))];
  return { median: +q(0.5).toFixed(1), min: +s[0].toFixed(1), p90: +q(0.9).toFixed(1), n: s.length };
};

const browser = await chromium.launch({
  executablePath: process.env.CHROMIUM ?? '/usr/bin/chromium',
  args: ['--no-sandbox', '--disable-gpu', '--disable-background-networking', '--disable-component-update', '--disable-sync'],
});
try {
  const context = await browser.newContext({ viewport: { width: 1280, height: 900 } });
  const page = await context.newPage();
  page.on('pageerror', (e) => console.error('page error:', e.message));
  await page.goto(url);
  await page.waitForFunction(() => 'veldraBench' in globalThis);
  await page.evaluate((n) => globalThis.veldraBench.fill(n), RECORDS);
  console.log(`Chromium ${browser.version()} · ${RECORDS} ventes dans le module 1 · ${ROUNDS} mesures par figure (ms)`);

  // Start-up counts every table, which leaves them in memory: openings then
  // read from there. "nothing in memory" is the opening on a new connection
  // (what follows a change announced by another page).
  const cold = [];
  const warm = [];
  await page.evaluate(() => globalThis.veldraBench.open(false)); // compiles the code paths
  for (let i = 0; i < ROUNDS; i++) warm.push(await page.evaluate(() => globalThis.veldraBench.open(false)));
  for (let i = 0; i < ROUNDS; i++) cold.push(await page.evaluate(() => globalThis.veldraBench.open(true)));
  await page.evaluate(() => globalThis.veldraBench.open(false));
  console.log(`open module → list                    ${JSON.stringify(stats(warm))}`);
  console.log(`open module → list (nothing in memory) ${JSON.stringify(stats(cold))}`);
  const parts = [];
  for (let i = 0; i < ROUNDS; i++) parts.push(await page.evaluate(() => globalThis.veldraBench.read(false)));
  const coldParts = [];
  for (let i = 0; i < ROUNDS; i++) coldParts.push(await page.evaluate(() => globalThis.veldraBench.read(true)));
  await page.evaluate(() => globalThis.veldraBench.open(false));
  console.log(`  of which: table read (memory)       ${JSON.stringify(stats(parts.map((p) => p.read)))}`);
  console.log(`  of which: table read (database)     ${JSON.stringify(stats(coldParts.map((p) => p.read)))}`);
  console.log(`  of which: ordering                  ${JSON.stringify(stats(parts.map((p) => p.order)))}`);

  const keys = [];
  const words = ['m', 'ma', 'mam', 'maman', 'maman s', ''];
  for (let i = 0; i < ROUNDS; i++) {
    for (const w of words) keys.push((await page.evaluate((t) => globalThis.veldraBench.keystroke(t), w)).ms);
  }
  console.log(`search keystroke → list      ${JSON.stringify(stats(keys))}`);

  const sorts = [];
  const headers = [/^Client/, /^Total facture/, /^Date pêche/, /^N° bon/];
  for (let i = 0; i < ROUNDS; i++) {
    for (const h of headers) sorts.push(await page.evaluate((src) => globalThis.veldraBench.sortClick(new RegExp(src)), h.source));
  }
  console.log(`header click → resorted      ${JSON.stringify(stats(sorts))}`);

  const records = [];
  for (let i = 0; i < ROUNDS; i++) records.push(await page.evaluate((k) => globalThis.veldraBench.openRecord(k), i % 10));
  console.log(`open a record → view shown   ${JSON.stringify(stats(records))}`);
  await context.close();
} finally {
  await browser.close();
  server.close();
}
