// Workspace benchmark in real Chromium: `node bench/workspace/run.mjs` from web/.
// With BENCH_RECORDS sales in module 1 (10 000 by default) it prints the median
// and spread of: opening the module until the list shows, one search keystroke,
// one click on a column header, and opening a record.
import { buildBench, launchChromium, serveDir } from '../harness.mjs';

const RECORDS = Number(process.env.BENCH_RECORDS ?? 10000);
const ROUNDS = Number(process.env.BENCH_ROUNDS ?? 15);

const dist = buildBench('workspace');
const { server, url } = await serveDir(dist);

const stats = (xs) => {
  const s = [...xs].sort((a, b) => a - b);
  const q = (p) => s[Math.min(s.length - 1, Math.floor(p * s.length))];
  return { median: +q(0.5).toFixed(1), min: +s[0].toFixed(1), p90: +q(0.9).toFixed(1), n: s.length };
};

const browser = await launchChromium();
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
