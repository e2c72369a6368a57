// Certificate PDF benchmark in real Chromium: `node bench/training/run.mjs` from web/.
// Prints the time to a first certificate (generator cold) and to later ones
// (generator loaded), with the main thread's busy time.
import { buildBench, launchChromium, serveDir } from '../harness.mjs';

const RUNS = Number(process.env.BENCH_RUNS ?? 9);
const COLD = Number(process.env.BENCH_COLD ?? 3);

const dist = buildBench('training');
const { server, url } = await serveDir(dist);

const browser = await launchChromium();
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
