// Collaborator-mode benchmark: `node bench/collab/run.mjs` from web/, after scripts/build.
// The real host's Wi-Fi server (over --bridge-stdio) serves the built page to
// Chromium on a non-loopback name (no Web Crypto), on an emulated slow phone
// link (BENCH_KBITS kbit/s, BENCH_RTT ms) with the CPU slowed BENCH_CPU times.
// Prints, each as median and runs: time to the join screen (as served, and
// through a gzip-compressing proxy), "Se connecter" to the home screen, the
// first access from "Enregistrer mes accès…" to the home screen with the four
// PBKDF2 derivations in workers and on the page's thread (CPU slowed and not),
// the bytes the join moves, and the replay of BENCH_QUEUE queued writes after
// the network returns.
//
// Chromium's CPU slowdown applies to the page's main thread only, not to Web
// Workers: with the CPU slowed, the workers' figure is a best case. The rows
// at CPU ×1 compare both ways on equal terms.
import { spawn } from 'node:child_process';
import { pbkdf2Sync, randomBytes, randomUUID } from 'node:crypto';
import { mkdtempSync, rmSync } from 'node:fs';
import { cpus, tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { createInterface } from 'node:readline';
import { fileURLToPath } from 'node:url';
import { launchChromium } from '../harness.mjs';
import { proxyGzip } from './gzipProxy.mjs';

const webDir = resolve(dirname(fileURLToPath(import.meta.url)), '..', '..');
const HOTE = process.env.E2E_HOST_BIN ?? resolve(webDir, '..', 'build', 'veldra-ondivo');
const KBITS = Number(process.env.BENCH_KBITS ?? 1600);
const RTT = Number(process.env.BENCH_RTT ?? 150);
const CPU = Number(process.env.BENCH_CPU ?? 4);
const ROUNDS = Number(process.env.BENCH_ROUNDS ?? 3);
const QUEUE = Number(process.env.BENCH_QUEUE ?? 100);
// BENCH_PARTS=join,first,replay picks the measures to run (all by default)
const PARTS = new Set((process.env.BENCH_PARTS ?? 'join,first,replay').split(','));
const LAN = 'ferme-lan.test';
const PIN = '246810';
const MDP = 'perso-2026';

// ---- the master device ----
const home = mkdtempSync(join(tmpdir(), 'veldra-collab-bench-'));
const hote = spawn(HOTE, ['--bridge-stdio'], {
  env: { ...process.env, HOME: home, XDG_DATA_HOME: join(home, '.local', 'share'), XDG_CONFIG_HOME: join(home, '.config') },
  stdio: ['pipe', 'pipe', 'inherit'],
});
const attente = new Map();
let suivant = 0;
createInterface({ input: hote.stdout }).on('line', (l) => {
  const r = JSON.parse(l);
  attente.get(r.id)?.(r);
});
const appeler = (cmd, args = {}) =>
  new Promise((ok, ko) => {
    const id = String(++suivant);
    attente.set(id, (r) => (r.ok ? ok(r.result) : ko(new Error(r.error))));
    hote.stdin.write(JSON.stringify({ id, cmd, args }) + '\n');
  });

const hash = (s, sel) => pbkdf2Sync(s, Buffer.from(sel, 'hex'), 600_000, 32, 'sha256').toString('hex');
function compte(identifiant, premier) {
  const sel = randomBytes(16).toString('hex');
  return {
    id: randomUUID(),
    identifiant,
    nom_affiche: identifiant,
    nom_complet: `Collaborateur ${identifiant}`,
    role: 'operateur',
    sel_hex: sel,
    pin_hash_hex: hash(premier ? '111111' : PIN, sel),
    mot_de_passe_hash_hex: hash(premier ? 'initial-1' : MDP, sel),
    actif: true,
    premier_acces: premier,
    cree_le: new Date().toISOString(),
  };
}
const premiers = [];
for (let i = 0; i < 4 * ROUNDS; i++) premiers.push(compte(`premier${i}`, true));
const perso = compte('perso', false);
const fin = Date.now() + 3_600_000;
const invitations = premiers.map((c, i) => ({
  code: String(100000 + i),
  collaborateur_id: c.id,
  identifiant: c.identifiant,
  nom_complet: c.nom_complet,
  statut: 'active',
  expire_le: new Date(fin).toISOString(),
  expire_le_ms: fin,
}));
const snapshot = {
  app_nom: 'VELDRA Ondivo',
  app_version: '1.0.1',
  identifiant_paquet: 'com.veldra.ondivo',
  structure: { nomOrganisme: 'Ferme piscicole Kaba' },
  comptes: [...premiers, perso],
  invitations,
  tables: { ventes_piscicoles: [], etangs_bassins: [], stocks_piscicoles: [], clients_partenaires: [], caisse_piscicole: [] },
  tombstones: [],
};
const statut = JSON.parse(await appeler('demarrer_serveur_wifi', { port: 0, snapshotJson: JSON.stringify(snapshot) }));
const base = `http://${LAN}:${statut.port}`;
const proxy = await proxyGzip(statut.port);
const baseGzip = `http://${LAN}:${proxy.port}`;

// ---- the collaborator's phone ----
const navigateur = await launchChromium([`--host-resolver-rules=MAP ${LAN} 127.0.0.1`]);
const LIEN = { offline: false, latency: RTT, downloadThroughput: (KBITS * 1000) / 8, uploadThroughput: (KBITS * 1000) / 8 };

async function telephone({ sansWorker = false, cpu = CPU } = {}) {
  const contexte = await navigateur.newContext({ locale: 'fr-FR', viewport: { width: 390, height: 844 }, isMobile: true, hasTouch: true });
  if (sansWorker) await contexte.addInitScript(() => delete globalThis.Worker);
  const page = await contexte.newPage();
  const cdp = await contexte.newCDPSession(page);
  await cdp.send('Network.enable');
  await cdp.send('Network.emulateNetworkConditions', LIEN);
  await cdp.send('Emulation.setCPUThrottlingRate', { rate: cpu });
  // bytes on the wire (after any compression) and once decoded
  const octets = { transfert: 0, corps: 0 };
  cdp.on('Network.loadingFinished', (e) => (octets.transfert += e.encodedDataLength));
  cdp.on('Network.dataReceived', (e) => (octets.corps += e.dataLength));
  return { contexte, page, cdp, octets };
}

const visible = (page, id, timeout = 120_000) => page.getByTestId(id).waitFor({ state: 'visible', timeout });
const mediane = (l) => [...l].sort((a, b) => a - b)[Math.floor(l.length / 2)];
const ligne = (titre, l, unite = 'ms') => console.log(`${titre.padEnd(58)} median ${mediane(l)} ${unite}  runs ${JSON.stringify(l)}`);

try {
  console.log(`Chromium ${navigateur.version()} · ${cpus().length} CPU · link ${KBITS} kbit/s, ${RTT} ms · CPU ÷${CPU}`);

  if (PARTS.has('join')) {
    const joinMs = [];
    const loginMs = [];
    let octetsJoin = null;
    for (let i = 0; i < ROUNDS; i++) {
      const { contexte, page, octets } = await telephone();
      const t0 = Date.now();
      await page.goto(`${base}/rejoindre-equipe`);
      await visible(page, 'ecran-rejoindre-equipe');
      joinMs.push(Date.now() - t0);
      octetsJoin ??= { ...octets };
      await page.getByTestId('onglet-connexion-directe').click();
      await page.getByTestId('wifi-login-identifiant').fill('perso');
      await page.getByTestId('wifi-login-mdp').fill(MDP);
      await page.getByTestId('wifi-login-pin').fill(PIN);
      const t1 = Date.now();
      await page.getByTestId('btn-connexion-collaborateur-wifi').click();
      await visible(page, 'accueil');
      loginMs.push(Date.now() - t1);
      await contexte.close();
    }
    const gzipMs = [];
    let octetsGzip = null;
    for (let i = 0; i < ROUNDS; i++) {
      const { contexte, page, octets } = await telephone();
      const t0 = Date.now();
      await page.goto(`${baseGzip}/rejoindre-equipe`);
      await visible(page, 'ecran-rejoindre-equipe');
      gzipMs.push(Date.now() - t0);
      octetsGzip ??= { ...octets };
      await contexte.close();
    }
    const ko = (o) => `${Math.round(o.transfert / 1024)} KiB on the wire, ${Math.round(o.corps / 1024)} KiB decoded`;
    ligne('page load to the join screen (cold cache)', joinMs);
    console.log(`  ${ko(octetsJoin)}`);
    ligne('  same, text assets gzip-compressed (proxy)', gzipMs);
    console.log(`  ${ko(octetsGzip)}`);
    ligne('"Se connecter" to the home screen (PIN + password)', loginMs);
  }

  let n = 0;
  for (const [titre, sansWorker, cpu] of !PARTS.has('first') ? [] : [
    [`first access, CPU ÷${CPU}, 4 derivations in parallel workers`, false, CPU],
    [`first access, CPU ÷${CPU}, 4 derivations on the page, one after another`, true, CPU],
    ['first access, CPU ÷1, 4 derivations in parallel workers', false, 1],
    ['first access, CPU ÷1, 4 derivations on the page, one after another', true, 1],
  ]) {
    const mesures = [];
    const reactivite = [];
    for (let i = 0; i < ROUNDS; i++) {
      const code = invitations[n++].code;
      const { contexte, page } = await telephone({ sansWorker, cpu });
      await page.goto(`${base}/rejoindre-equipe?invite=${code}`);
      await visible(page, 'ecran-rejoindre-equipe');
      await page.getByTestId('btn-verifier-invitation-wifi').click();
      await visible(page, 'bloc-personnalisation-premier-acces');
      await page.getByTestId('wifi-login-mdp').fill('initial-1');
      await page.getByTestId('wifi-login-pin').fill('111111');
      for (const id of ['wifi-new-mdp', 'wifi-new-mdp-confirm']) await page.getByTestId(id).fill(MDP);
      for (const id of ['wifi-new-pin', 'wifi-new-pin-confirm']) await page.getByTestId(id).fill(PIN);
      // the longest gap between animation frames while the derivations run: how frozen the page is
      await page.evaluate(() => {
        const w = globalThis;
        w.__ecart = 0;
        let avant = performance.now();
        const image = (t) => {
          w.__ecart = Math.max(w.__ecart, t - avant);
          avant = t;
          if (!document.querySelector('[data-testid="accueil"]')) requestAnimationFrame(image);
        };
        requestAnimationFrame(image);
      });
      const t0 = Date.now();
      await page.getByTestId('btn-connexion-collaborateur-wifi').click();
      await visible(page, 'accueil');
      mesures.push(Date.now() - t0);
      reactivite.push(Math.round(await page.evaluate(() => globalThis.__ecart)));
      await contexte.close();
    }
    ligne(titre, mesures);
    ligne('  longest frame gap meanwhile', reactivite);
  }

  for (const [titre, lent] of !PARTS.has('replay') ? [] : [
    [`replay of ${QUEUE} queued writes, plain link`, false],
    [`replay of ${QUEUE} queued writes, slow link and CPU`, true],
  ]) {
    await appeler('tirer_mutations_wifi');
    const { contexte, page, cdp } = await telephone();
    if (!lent) {
      await cdp.send('Network.emulateNetworkConditions', { offline: false, latency: 0, downloadThroughput: -1, uploadThroughput: -1 });
      await cdp.send('Emulation.setCPUThrottlingRate', { rate: 1 });
    }
    await page.goto(`${base}/`);
    await page.getByTestId('onglet-connexion-directe').click();
    await page.getByTestId('wifi-login-identifiant').fill('perso');
    await page.getByTestId('wifi-login-mdp').fill(MDP);
    await page.getByTestId('wifi-login-pin').fill(PIN);
    await page.getByTestId('btn-connexion-collaborateur-wifi').click();
    await visible(page, 'accueil');
    await cdp.send('Network.emulateNetworkConditions', { ...LIEN, offline: true });
    await page.evaluate((total) => {
      const maintenant = new Date().toISOString();
      const file = [];
      for (let i = 0; i < total; i++) {
        const id = `${Date.now().toString(16)}-${i}`;
        file.push({
          op_uuid: `op-${id}`,
          type: 'upsert',
          table: 'caisse_piscicole',
          record: { id, libelle_operation: `Opération ${i + 1}`, montant_entree: 1000 + i, montant_sortie: 0, statut: 'Validé', est_formation: false },
          base_version: 0,
          cree_le: maintenant,
        });
      }
      localStorage.setItem('veldra-wifi-offline-queue', JSON.stringify(file));
    }, QUEUE);
    await cdp.send('Network.emulateNetworkConditions', lent ? LIEN : { offline: false, latency: 0, downloadThroughput: -1, uploadThroughput: -1 });
    const t0 = Date.now();
    await page.getByTestId('btn-sync-wifi-maintenant').click();
    await page.waitForFunction(() => localStorage.getItem('veldra-wifi-offline-queue') === '[]', null, { timeout: 120_000, polling: 20 });
    const ms = Date.now() - t0;
    const recu = JSON.parse(await appeler('tirer_mutations_wifi')).mutations.length;
    ligne(titre, [ms]);
    if (recu !== QUEUE) console.log(`  !! the master received ${recu} writes, not ${QUEUE}`);
    await contexte.close();
  }
} finally {
  await navigateur.close();
  await proxy.fermer();
  hote.stdin.end();
  await new Promise((r) => hote.once('exit', r));
  rmSync(home, { recursive: true, force: true });
}
