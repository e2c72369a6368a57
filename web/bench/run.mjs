// Data-core benchmarks in real Chromium: `node bench/run.mjs` from web/.
// Builds bench/ with Vite, serves it on 127.0.0.1 and prints the figures.
import { execFileSync } from 'node:child_process';
import { readFile } from 'node:fs/promises';
import { createServer } from 'node:http';
import { tmpdir } from 'node:os';
import { extname, join, normalize, resolve, dirname } from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';

const benchDir = dirname(fileURLToPath(import.meta.url));
const webDir = resolve(benchDir, '..');
const dist = join(tmpdir(), 'veldra-datacore-bench');

const UPSERTS = Number(process.env.BENCH_UPSERTS ?? 10000);
const JOURNAL = Number(process.env.BENCH_JOURNAL ?? 20000);

execFileSync('npx', ['--no-install', 'vite', 'build', '--config', 'bench/vite.config.ts'], { cwd: webDir, stdio: 'inherit' });

const TYPES = { '.html': 'text/html; charset=utf-8', '.js': 'text/javascript; charset=utf-8' };
const server = createServer(async (req, res) => {
  const path = normalize(decodeURIComponent(new URL(req.url ?? '/', 'http://x').pathname));
  const file = join(dist, path === '/' ? 'index.html' : path);
  if (!file.startsWith(dist)) {
    res.writeHead(403).end();
    return;
  }
  try {
    const body = await readFile(file);
    res.writeHead(200, { 'content-type': TYPES[extname(file)] ?? 'application/octet-stream' }).end(body);
  } catch {
    res.writeHead(404).end();
  }
});
await new Promise((r) => server.listen(0, '127.0.0.1', r));
const url = `http://127.0.0.1:${server.address().port}/`;

const browser = await chromium.launch({
  executablePath: process.env.CHROMIUM ?? '/usr/bin/chromium',
  args: ['--no-sandbox', '--disable-gpu', '--disable-background-networking', '--disable-component-update', '--disable-sync'],
});
try {
  const version = browser.version();
  const run = async (label, fn, arg) => {
    // a fresh context per figure: an empty database each time
    const context = await browser.newContext();
    const page = await context.newPage();
    await page.goto(url);
    await page.waitForFunction(() => 'veldraBench' in globalThis);
    const figures = await page.evaluate(fn, arg);
    await context.close();
    console.log(`${label.padEnd(34)} ${JSON.stringify(figures)}`);
    return figures;
  };
  console.log(`Chromium ${version}`);
  await run(`upsert × ${UPSERTS} (one module)`, (n) => globalThis.veldraBench.upserts(n), UPSERTS);
  await run(`verify over ${JOURNAL} entries`, async (n) => {
    const fill = await globalThis.veldraBench.fillJournal(n);
    return { ...fill, ...(await globalThis.veldraBench.verifyJournal()) };
  }, JOURNAL);
  await run('PBKDF2-SHA-256 × 600 000', (c) => globalThis.veldraBench.pbkdf2(c), 600000);
} finally {
  await browser.close();
  server.close();
}
