// The app window: the real host started with --app-window under Xvfb opens
// Debian's Chromium in app mode; the test drives that very browser over its
// remote-debugging port (switched on for tests only by a variable). The farm
// lives under a fixed origin, so it outlives a restart on another port; no
// other page may call the host's bridge; closing the window ends the host.
import { spawn, type ChildProcess } from 'node:child_process';
import { existsSync, mkdtempSync, statSync, readFileSync, readdirSync, rmSync } from 'node:fs';
import { createServer, type Server } from 'node:net';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { chromium, type Browser, type Page } from '@playwright/test';
import { hostBinary, serveUrl } from './host-env';
import { expect, test } from './fixtures';
import { MDP_INITIAL, PIN_INITIAL, premierAcces } from './collab-outils';
import { infosPdf } from './documents-outils';
import { PIN, deverrouiller } from './shell-outils';
import { SAISIES, ouvrirModule, remplir } from './workspace-outils';

const ORIGIN = 'http://ondivo.localhost';

function freePort(): Promise<number> {
  return new Promise((resolve, reject) => {
    const s = createServer();
    s.once('error', reject);
    s.listen(0, '127.0.0.1', () => {
      const { port } = s.address() as { port: number };
      s.close(() => resolve(port));
    });
  });
}

interface AppHost {
  env: NodeJS.ProcessEnv;
  child: ChildProcess;
  ended: Promise<number | null>;
  cdp: Browser;
  page: Page;
}

/** Starts the host with its app window and connects to the browser it launched. */
async function startAppHost(home: string): Promise<AppHost> {
  const debugPort = await freePort();
  const env: NodeJS.ProcessEnv = {
    PATH: process.env.PATH,
    HOME: home,
    XDG_DATA_HOME: join(home, '.local', 'share'),
    XDG_CONFIG_HOME: join(home, '.config'),
    VELDRA_APP_BROWSER_DEBUG_PORT: String(debugPort),
    // the tests run as root, where Chromium needs its sandbox off
    VELDRA_APP_BROWSER_ARGS: '--no-sandbox --disable-gpu',
  };
  // A group of its own: on failure the test ends xvfb-run, the host and its browser together.
  const child = spawn('xvfb-run', ['-a', hostBinary(), '--app-window'], { env, stdio: ['ignore', 'pipe', 'pipe'], detached: true });
  const ended = new Promise<number | null>((resolve) => child.once('exit', (status) => resolve(status)));
  child.stdout!.resume();
  child.stderr!.resume();
  // The browser's debugging endpoint answers once it is up.
  await expect
    .poll(
      async () => {
        if (child.exitCode !== null) return 'hôte terminé';
        return fetch(`http://127.0.0.1:${debugPort}/json/version`).then((r) => r.status, () => 0);
      },
      { timeout: 30_000 },
    )
    .toBe(200);
  const cdp = await chromium.connectOverCDP(`http://127.0.0.1:${debugPort}`);
  const context = cdp.contexts()[0];
  await expect.poll(() => context.pages().some((p) => p.url() === `${ORIGIN}/`), { timeout: 30_000 }).toBe(true);
  const page = context.pages().find((p) => p.url() === `${ORIGIN}/`)!;
  return { env, child, ended, cdp, page };
}

/** The record of the owner's database whose client is `client`, read in the page. */
function saleOf(page: Page, client: string): Promise<string | null> {
  return page.evaluate(
    (name) =>
      new Promise<string | null>((resolve, reject) => {
        const r = indexedDB.open('veldra_com_veldra_ondivo');
        r.onerror = () => reject(r.error);
        r.onsuccess = () => {
          const all = r.result.transaction('ventes_piscicoles').objectStore('ventes_piscicoles').getAll();
          all.onsuccess = () => {
            r.result.close();
            const found = (all.result as { nom_client?: string }[]).find((v) => v.nom_client === name);
            resolve(found ? name : null);
          };
          all.onerror = () => reject(all.error);
        };
      }),
    client,
  );
}

/** The host's own record of its port, while it runs. */
function hostPort(home: string): number {
  const file = join(home, '.local', 'share', 'VELDRA', 'com.veldra.ondivo', 'fenetre-app.json');
  return (JSON.parse(readFileSync(file, 'utf8')) as { port: number }).port;
}

test('the app window: first start, a record, a PDF, Wi-Fi sharing; the farm outlives a restart on another port', async ({ browser }) => {
  test.setTimeout(240_000);
  const home = mkdtempSync(join(tmpdir(), 'veldra-fenetre-app-'));
  const documentsDir = join(home, 'Documents', 'VELDRA Ondivo');
  let host: AppHost | null = null;
  let squatter: Server | null = null;
  try {
    host = await startAppHost(home);
    const page = host.page;
    expect(await page.evaluate(() => [location.origin, isSecureContext, typeof crypto.subtle])).toEqual([ORIGIN, true, 'object']);
    const port = hostPort(home);

    // first start: the assistant creates the owner
    await expect(page.getByTestId('bouton-creer-proprietaire')).toBeVisible({ timeout: 30_000 });
    await page.getByTestId('champ-pin').fill(PIN);
    await page.getByTestId('bouton-creer-proprietaire').click();
    await expect(page.getByTestId('accueil')).toBeVisible({ timeout: 30_000 });

    // a sale, then its PDF through the bridge into Documents
    await ouvrirModule(page, 'module1');
    await page.getByTestId('ajouter-module1').click();
    await remplir(page, SAISIES.module1);
    await page.getByTestId('bouton-enregistrer').click();
    await expect(page.getByTestId('champ-nom_client')).toHaveCount(0, { timeout: 15_000 });
    await page.getByTestId('liste-module1').getByRole('button', { name: 'Ouvrir' }).first().click();
    await page.getByTestId('pdf-module1').click();
    const message = page.getByTestId('message-info-module');
    await expect(message).toContainText(`Fichier enregistré dans : ${documentsDir}/`, { timeout: 30_000 });
    const pdfFiles = readdirSync(documentsDir).filter((f) => f.endsWith('.pdf'));
    expect(pdfFiles).toHaveLength(1);
    expect(infosPdf(join(documentsDir, pdfFiles[0])).pages).toBeGreaterThanOrEqual(1);

    // Wi-Fi sharing, and a collaborator joining from another loopback address
    await page.getByTestId('nav-equipe').click();
    await page.getByTestId('btn-toggle-wifi').click();
    await expect(page.getByTestId('badge-serveur-wifi')).toHaveText(/^Actif · http:\/\/[0-9.]+:\d+$/, { timeout: 15_000 });
    const wifiPort = new URL((await page.getByTestId('badge-serveur-wifi').textContent())!.replace('Actif · ', '')).port;
    await page.getByTestId('collab-nom').fill('Awa Koné');
    await page.getByTestId('collab-id').fill('awa');
    await page.getByTestId('collab-mdp').fill(MDP_INITIAL);
    await page.getByTestId('collab-pin').fill(PIN_INITIAL);
    await page.getByTestId('btn-creer-collab').click();
    await expect(page.getByTestId('code-invitation-genere')).toHaveText(/^\d{6}$/, { timeout: 15_000 });
    const inviteCode = (await page.getByTestId('code-invitation-genere').textContent())!;
    const collabContext = await browser.newContext({ locale: 'fr-FR' });
    const collabPage = await collabContext.newPage();
    await collabPage.goto(`http://127.0.0.2:${wifiPort}/rejoindre-equipe?invite=${inviteCode}`);
    await expect(collabPage.getByTestId('wifi-input-code')).toHaveValue(inviteCode);
    await premierAcces(collabPage);
    await collabContext.close();

    // an ordinary page elsewhere on this machine cannot reach the bridge
    const ordinaryPage = await browser.newPage();
    await ordinaryPage.goto(serveUrl());
    const attempts = await ordinaryPage.evaluate(async (p) => {
      const body = JSON.stringify({
        cmd: 'enregistrer_fichier_local',
        args: { dossierApp: 'VELDRA Ondivo', nomFichier: 'intrus.pdf', contenuBase64: 'JVBERi0=', ouvrirApres: false },
      });
      const attempt = (url: string, mode: RequestMode) =>
        fetch(url, { method: 'POST', body, mode, credentials: 'include' }).then(
          (r) => `réponse ${r.type} ${r.status}`,
          () => 'refusé',
        );
      return [
        await attempt(`http://127.0.0.1:${p}/hote/pont`, 'cors'),
        await attempt(`http://127.0.0.1:${p}/hote/pont`, 'no-cors'),
        await attempt('http://ondivo.localhost/hote/pont', 'no-cors'),
      ];
    }, port);
    // refused as a CORS call; sent blind, it is answered 403 unseen; our name leads nowhere there
    expect(attempts).toEqual(['refusé', 'réponse opaque 0', 'refusé']);
    await ordinaryPage.close();
    const directAnswer = await fetch(`http://127.0.0.1:${port}/hote/pont`, { method: 'POST', body: '{}' });
    expect(directAnswer.status).toBe(403);
    expect(existsSync(join(documentsDir, 'intrus.pdf'))).toBe(false);

    // a second start opens another window of the running host, with its own bridge session
    const secondStart = spawn(hostBinary(), ['--app-window'], { env: host.env, stdio: 'ignore' });
    expect(await new Promise((resolve) => secondStart.once('exit', resolve))).toBe(0);
    const windows = () => host!.cdp.contexts()[0].pages().filter((p) => p.url() === `${ORIGIN}/`);
    await expect.poll(() => windows().length, { timeout: 30_000 }).toBe(2);
    const other = windows().find((p) => p !== page)!;
    await expect(other.getByTestId('ecran-connexion').or(other.getByTestId('accueil'))).toBeVisible({ timeout: 30_000 });
    expect(await other.evaluate(() => window.veldraHote!.invoke('commande_autre_fenetre', {}).catch((e: Error) => e.message))).toBe(
      'Commande inconnue : commande_autre_fenetre',
    );
    // a file above the Wi-Fi exchange's 4 MiB (a backup with pictures) is saved whole
    const large = await other.evaluate(() =>
      window.veldraHote!.invoke('enregistrer_fichier_local', {
        dossierApp: 'VELDRA Ondivo', nomFichier: 'gros.bin', contenuBase64: 'A'.repeat(8 * 1024 * 1024), ouvrirApres: false,
      }).then(() => 'accepté', (e: Error) => e.message),
    );
    expect(large).toBe('accepté');
    expect(statSync(join(documentsDir, 'gros.bin')).size).toBe(6 * 1024 * 1024);
    await other.close();
    expect(host.child.exitCode).toBeNull();

    // closing the window ends the host, and its Wi-Fi server with it
    await page.close();
    expect(await host.ended).toBe(0);
    await expect(fetch(`http://127.0.0.1:${wifiPort}/api/wifi/info`)).rejects.toThrow();
    await host.cdp.close();
    host = null;

    // the old port is taken now: the next host gets another, the farm is still there
    squatter = createServer();
    await new Promise<void>((resolve) => squatter!.listen(port, '127.0.0.1', () => resolve()));
    host = await startAppHost(home);
    expect(hostPort(home)).not.toBe(port);
    const restarted = host.page;
    await expect(restarted.getByTestId('ecran-connexion').or(restarted.getByTestId('accueil'))).toBeVisible({ timeout: 30_000 });
    if (await restarted.getByTestId('ecran-connexion').isVisible()) {
      await deverrouiller(restarted, 'proprietaire');
      await expect(restarted.getByTestId('accueil')).toBeVisible({ timeout: 30_000 });
    }
    expect(await saleOf(restarted, SAISIES.module1.nom_client)).toBe(SAISIES.module1.nom_client);
    await restarted.close();
    expect(await host.ended).toBe(0);
    await host.cdp.close();
    host = null;
  } finally {
    if (host) {
      if (host.child.exitCode === null) process.kill(-host.child.pid!, 'SIGTERM');
      await host.ended;
    }
    squatter?.close();
    rmSync(home, { recursive: true, force: true });
  }
});

test('without the browser the program names what to install and the self-test fails', async () => {
  const home = mkdtempSync(join(tmpdir(), 'veldra-fenetre-app-'));
  try {
    const host = spawn(hostBinary(), ['--app-window', '--self-test'], {
      env: { PATH: process.env.PATH, HOME: home, XDG_DATA_HOME: join(home, 'donnees'), VELDRA_APP_BROWSER: join(home, 'absent') },
      stdio: ['ignore', 'ignore', 'pipe'],
    });
    let stderrText = '';
    host.stderr!.on('data', (chunk: Buffer) => (stderrText += chunk.toString('utf8')));
    expect(await new Promise((resolve) => host.once('close', resolve))).toBe(1);
    expect(stderrText).toContain('introuvable sur cet ordinateur. Installez le paquet « chromium » (sudo apt install chromium)');
  } finally {
    rmSync(home, { recursive: true, force: true });
  }
});
