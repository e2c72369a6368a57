// Certificate PDF benchmark in real Chromium: `node bench/training/run.mjs` from web/.
// Prints the time to a first certificate (generator cold) and to later ones
// (generator loaded), with the main thread's busy time.
import { execFileSync } from 'node:child_process';
import { readFile } from 'node:fs/promises';
import { createServer } from 'node:http';
import { tmpdir } from 'node:os';
import { dirname, extname, join, normalize, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';

const benchDir = dirname(fileURLToPath(import.meta.url));
const webDir = resolve(benchDir, '..', '..');
const dist = join(tmpdir(), 'veldra-training-bench');
const RUNS = Number(process.env.BENCH_RUNS ?? 9);
const COLD = Number(process.env.BENCH_COLD ?? 3);

execFileSync('npx', ['--no-install', 'vite', 'build', '--config', 'bench/training/vite.config.ts'], { cwd: webDir, stdio: 'inherit' });

const TYPES = { '.html': 'text/html; charset=utf-8', '.js': 'text/javascript; charset=utf-8', '.png': 'image/png' };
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
  // a fresh page per figure: nothing loaded yet
  const measure = async (label, fn, arg, setup) => {
    const context = await browser.newContext();
    const page = await context.newPage();
    page.on('pageerror', (e) => console.error('page error:', e.message));
    await page.goto(url);
    await page.waitForFunction(() => 'veldraBench' in globalThis);
    if (setup) await page.evaluate(setup);
    const cdp = await context.newCDPSession(page);
    await cdp.send('Performance.enable');
    const busy = async () => (await cdp.send('Performance.getMetrics')).metrics.find((m) => m.name === 'TaskDuration').value * 1000;
    const b0 = await busy();
    const figures = await page.evaluate(fn, arg);
    figures.mainThreadBusyMs = Math.round((await busy()) - b0);
    await context.close();
    console.log(`${label.padEnd(40)} ${JSON.stringify(figures)}`);
  };
  for (let i = 1; i <= COLD; i++) await measure(`certificate PDF, cold generator (${i}/${COLD})`, () => globalThis.veldraBench.froid());
  await measure(`certificate PDF, generator loaded × ${RUNS}`, (n) => globalThis.veldraBench.charge(n), RUNS, () => globalThis.veldraBench.froid());
} finally {
  await browser.close();
  server.close();
}
