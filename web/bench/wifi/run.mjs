// Wi-Fi sharing benchmark on the owner's side, in real Chromium with the real
// host (`veldra-ondivo --bridge-stdio`) as the page's native bridge:
// `node bench/wifi/run.mjs` from web/ (build the host first with scripts/build).
//
// With BENCH_RECORDS records (5 000 by default) spread over the five modules it prints:
//   - the cost of one exchange (pull, build, push; nothing to apply), sent and skipped;
//   - the owner page's CPU share (and the host's) while sharing runs and nothing changes,
//     with the unchanged snapshot skipped, and for comparison sent every time;
//   - the time from a collaborator's write (plain HTTP to the running server) to the
//     record in the owner's database, over BENCH_WRITES writes (20 by default).
import { spawn } from 'node:child_process';
import { pbkdf2Sync, randomBytes } from 'node:crypto';
import { mkdtemp, readFile, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { createInterface } from 'node:readline';
import { buildBench, launchChromium, serveDir, webDir } from '../harness.mjs';

const RECORDS = Number(process.env.BENCH_RECORDS ?? 5000);
const ROUNDS = Number(process.env.BENCH_ROUNDS ?? 10);
const IDLE_S = Number(process.env.BENCH_IDLE_S ?? 30);
const WRITES = Number(process.env.BENCH_WRITES ?? 20);
const HOST = process.env.E2E_HOST_BIN ?? resolve(webDir, '..', 'build', 'veldra-ondivo');

const dist = buildBench('wifi');
const { server, url } = await serveDir(dist);

// The host's command dispatcher, one JSON line per call.
const home = await mkdtemp(join(tmpdir(), 'veldra-wifi-bench-'));
const host = spawn(HOST, ['--bridge-stdio'], {
  env: { ...process.env, HOME: home, XDG_DATA_HOME: join(home, '.local', 'share'), XDG_CONFIG_HOME: join(home, '.config'), LOCALAPPDATA: join(home, 'AppData') },
  stdio: ['pipe', 'pipe', 'inherit'],
});
const waiting = new Map();
let nextId = 1;
createInterface({ input: host.stdout }).on('line', (line) => {
  const answer = JSON.parse(line);
  waiting.get(String(answer.id))?.(answer);
  waiting.delete(String(answer.id));
});
const call = (cmd, args) =>
  new Promise((res) => {
    const id = String(nextId++);
    waiting.set(id, res);
    host.stdin.write(JSON.stringify({ id, cmd, args }) + '\n');
  });

const CLK_TCK = 100;
async function hostCpuSeconds() {
  const f = (await readFile(`/proc/${host.pid}/stat`, 'utf8')).split(') ')[1].split(' ');
  return (Number(f[11]) + Number(f[12])) / CLK_TCK;
}

const stats = (xs) => {
  const s = [...xs].sort((a, b) => a - b);
  const q = (p) => s[Math.min(s.length - 1, Math.floor(p * s.length))];
  return { median: +q(0.5).toFixed(1), min: +s[0].toFixed(1), p90: +q(0.9).toFixed(1), n: s.length };
};
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

const browser = await launchChromium();
try {
  const context = await browser.newContext();
  const page = await context.newPage();
  page.on('pageerror', (e) => console.error('page error:', e.message));
  await page.exposeBinding('__veldraPontStdio', (_s, cmd, args) => call(cmd, args));
  await page.addInitScript(() => {
    window.veldraHote = Object.freeze({
      invoke: (cmd, args) => window.__veldraPontStdio(cmd, args ?? {}).then((r) => (r.ok ? r.result : Promise.reject(r.error))),
    });
  });
  await page.goto(url);
  await page.waitForFunction(() => 'veldraBench' in globalThis);
  const cdp = await context.newCDPSession(page);
  await cdp.send('Performance.enable');
  const taskSeconds = async () => (await cdp.send('Performance.getMetrics')).metrics.find((m) => m.name === 'TaskDuration').value;

  await page.evaluate((n) => globalThis.veldraBench.fill(n), RECORDS);
  const PIN = '482913';
  const MDP = 'bassin-7';
  const compte = await page.evaluate(([p, m]) => globalThis.veldraBench.creerCollab('banc', m, p), [PIN, MDP]);
  const urlBase = await page.evaluate(() => globalThis.veldraBench.demarrer());
  console.log(`Chromium ${browser.version()} · ${RECORDS} fiches sur cinq modules · serveur ${urlBase}`);

  // Exchange cost.
  const p = [];
  for (let i = 0; i < ROUNDS; i++) p.push(await page.evaluate(() => globalThis.veldraBench.parts()));
  console.log(`snapshot size (KB)                 ${p[0].snapshotKB}`);
  for (const k of ['pull', 'build', 'push']) console.log(`  ${k.padEnd(33)}${JSON.stringify(stats(p.map((x) => x[k])))}`);
  const sent = [];
  const skipped = [];
  for (let i = 0; i < ROUNDS; i++) sent.push(await page.evaluate(() => globalThis.veldraBench.exchange(true)));
  for (let i = 0; i < ROUNDS; i++) skipped.push(await page.evaluate(() => globalThis.veldraBench.exchange(false)));
  if (!sent.every((r) => r.pousse) || skipped.some((r) => r.pousse)) throw new Error('exchange did not push as expected');
  console.log(`exchange, snapshot sent (ms)       ${JSON.stringify(stats(sent.map((r) => r.total)))}`);
  console.log(`exchange, unchanged: skipped (ms)  ${JSON.stringify(stats(skipped.map((r) => r.total)))}`);

  // Idle CPU share of the page (main thread task time) and of the host process.
  for (const [label, forced] of [
    ['idle sharing, unchanged skipped', false],
    ['idle sharing, sent every time', true],
  ]) {
    await page.evaluate((f) => globalThis.veldraBench.boucle(f), forced);
    await sleep(2500);
    const [t0, h0, w0] = [await taskSeconds(), await hostCpuSeconds(), Date.now()];
    await sleep(IDLE_S * 1000);
    const [t1, h1, w1] = [await taskSeconds(), await hostCpuSeconds(), Date.now()];
    await page.evaluate(() => globalThis.veldraBench.arreterBoucle());
    const wall = (w1 - w0) / 1000;
    console.log(`${label.padEnd(35)}page ${((100 * (t1 - t0)) / wall).toFixed(2)} % of one core · host ${((100 * (h1 - h0)) / wall).toFixed(2)} % (${IDLE_S} s)`);
  }

  // Collaborator write → owner database, over plain HTTP to the running server.
  const port = new URL(urlBase).port;
  const api = `http://127.0.0.1:${port}/api/wifi`;
  const hash = (s, sel) => pbkdf2Sync(s, Buffer.from(sel, 'hex'), 600_000, 32, 'sha256').toString('hex');
  const newSalt = randomBytes(16).toString('hex');
  const login = await (
    await fetch(`${api}/login`, {
      method: 'POST',
      headers: { 'content-type': 'application/json' },
      body: JSON.stringify({
        identifiant: 'banc',
        pin_hash_hex: hash(PIN, compte.sel_hex),
        mot_de_passe_hash_hex: hash(MDP, compte.sel_hex),
        code_invite: '',
        nouveau_sel_hex: newSalt,
        nouveau_pin_hash_hex: hash('731902', newSalt),
        nouveau_mdp_hash_hex: hash('bassin-8', newSalt),
        device_label: 'Banc d’essai',
      }),
    })
  ).json();
  if (!login.ok) throw new Error(`login refused: ${login.erreur}`);
  await page.evaluate(() => globalThis.veldraBench.boucle(false));
  const table = await page.evaluate(() => globalThis.veldraBench.table);
  const latencies = [];
  for (let i = 0; i < WRITES; i++) {
    await sleep(300 + Math.random() * 2000);
    const id = `collab-${i}`;
    const landing = page.evaluate((k) => globalThis.veldraBench.arrivee(k), id);
    const sentAt = Date.now();
    const r = await (
      await fetch(`${api}/mutate`, {
        method: 'POST',
        headers: { 'content-type': 'application/json', authorization: `Bearer ${login.token}` },
        body: JSON.stringify({ op_uuid: `op-collab-${i}`, type: 'upsert', table, record: { id, nom_client: `Client Wi-Fi ${i}` } }),
      })
    ).json();
    if (!r.ok) throw new Error(`write refused: ${r.erreur}`);
    latencies.push((await landing) - sentAt);
  }
  await page.evaluate(() => globalThis.veldraBench.arreterBoucle());
  console.log(`collaborator write → owner database (ms) ${JSON.stringify(stats(latencies))}`);
  await context.close();
} finally {
  await browser.close();
  server.close();
  host.stdin.end();
  await new Promise((r) => host.once('exit', r));
  await rm(home, { recursive: true, force: true });
}
