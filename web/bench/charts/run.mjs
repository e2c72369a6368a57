// Farm dashboard benchmark in real Chromium: `node bench/charts/run.mjs` from web/.
// With BENCH_RECORDS records in every module (10 000 by default) it prints the
// median and spread of computing the five datasets and of opening the
// dashboard until its five charts are drawn (chart code already fetched), and
// the gzipped size of the chart chunk. BENCH_CPU_THROTTLE=6 BENCH_PHONE=1 gives
// the slow phone's profile.
import { readdir, readFile } from 'node:fs/promises';
import { join } from 'node:path';
import { gzipSync } from 'node:zlib';
import { buildBench, launchChromium, serveDir } from '../harness.mjs';

const RECORDS = Number(process.env.BENCH_RECORDS ?? 10000);
const ROUNDS = Number(process.env.BENCH_ROUNDS ?? 15);
const THROTTLE = Number(process.env.BENCH_CPU_THROTTLE ?? 1);

const dist = buildBench('charts');
const { server, url } = await serveDir(dist);

const stats = (xs) => {
  const s = [...xs].sort((a, b) => a - b);
  const q = (p) => s[Math.min(s.length - 1, Math.floor(p * s.length))];
  return { median: +q(0.5).toFixed(1), min: +s[0].toFixed(1), p90: +q(0.9).toFixed(1), n: s.length };
};

const assets = join(dist, 'assets');
for (const f of (await readdir(assets)).filter((f) => f.startsWith('uplotDraw'))) {
  const body = await readFile(join(assets, f));
  console.log(`chart chunk ${f.replace(/-[\w-]+(\.\w+)$/, '$1')}: ${body.length} bytes, ${gzipSync(body, { level: 9 }).length} gzipped`);
}

const browser = await launchChromium();
try {
  const phone = process.env.BENCH_PHONE === '1';
  const context = await browser.newContext(phone ? { viewport: { width: 390, height: 844 }, isMobile: true, hasTouch: true } : { viewport: { width: 1280, height: 900 } });
  const page = await context.newPage();
  page.on('pageerror', (e) => console.error('page error:', e.message));
  await page.goto(url);
  await page.waitForFunction(() => 'veldraBench' in globalThis);
  await page.evaluate((n) => globalThis.veldraBench.fill(n), RECORDS);
  if (THROTTLE > 1) await (await context.newCDPSession(page)).send('Emulation.setCPUThrottlingRate', { rate: THROTTLE });
  console.log(`Chromium ${browser.version()} · ${RECORDS} fiches par module · CPU ÷${THROTTLE} · ${ROUNDS} mesures par figure (ms)`);

  const computes = [];
  await page.evaluate(() => globalThis.veldraBench.compute());
  for (let i = 0; i < ROUNDS; i++) computes.push(await page.evaluate(() => globalThis.veldraBench.compute()));
  console.log(`five datasets computed          ${JSON.stringify(stats(computes))}`);
  const parts = [];
  for (let i = 0; i < ROUNDS; i++) parts.push(await page.evaluate(() => globalThis.veldraBench.computeParts()));
  for (const k of Object.keys(parts[0])) console.log(`  of which ${k.padEnd(22)} ${JSON.stringify(stats(parts.map((p) => p[k])))}`);

  await page.evaluate(() => globalThis.veldraBench.preload());
  const opens = [];
  await page.evaluate(() => globalThis.veldraBench.open());
  for (let i = 0; i < ROUNDS; i++) opens.push(await page.evaluate(() => globalThis.veldraBench.open()));
  console.log(`dashboard open → first content  ${JSON.stringify(stats(opens.map((o) => o.first)))}`);
  console.log(`dashboard open → 5 charts drawn ${JSON.stringify(stats(opens.map((o) => o.drawn)))}`);
  await context.close();
} finally {
  await browser.close();
  server.close();
}
