// The app window: the real host started with --app-window under Xvfb opens
// Debian's Chromium in app mode; the test drives that very browser over its
// remote-debugging port (switched on for tests only by a variable). The farm
// lives under a fixed origin, so it outlives a restart on another port; no
// other page may call the host's bridge; closing the window ends the host.
import { spawn, type ChildProcess } from 'node:child_process';
import { existsSync, mkdtempSync, readFileSync, readdirSync, rmSync } from 'node:fs';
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

const ORIGINE = 'http://ondivo.localhost';

function portLibre(): Promise<number> {
  return new Promise((ok, ko) => {
    const s = createServer();
    s.once('error', ko);
    s.listen(0, '127.0.0.1', () => {
      const { port } = s.address() as { port: number };
      s.close(() => ok(port));
    });
  });
}

interface HoteFenetre {
  env: NodeJS.ProcessEnv;
  processus: ChildProcess;
  fin: Promise<number | null>;
  navigateur: Browser;
  page: Page;
}

/** Starts the host with its app window and connects to the browser it launched. */
async function demarrer(maison: string): Promise<HoteFenetre> {
  const portDebogage = await portLibre();
  const env: NodeJS.ProcessEnv = {
    PATH: process.env.PATH,
    HOME: maison,
    XDG_DATA_HOME: join(maison, '.local', 'share'),
    XDG_CONFIG_HOME: join(maison, '.config'),
    VELDRA_APP_BROWSER_DEBUG_PORT: String(portDebogage),
    // the tests run as root, where Chromium needs its sandbox off
    VELDRA_APP_BROWSER_ARGS: '--no-sandbox --disable-gpu',
  };
  // A group of its own: on failure the test ends xvfb-run, the host and its browser together.
  const processus = spawn('xvfb-run', ['-a', hostBinary(), '--app-window'], { env, stdio: ['ignore', 'pipe', 'pipe'], detached: true });
  const fin = new Promise<number | null>((ok) => processus.once('exit', (code) => ok(code)));
  processus.stdout!.resume();
  processus.stderr!.resume();
  // The browser's debugging endpoint answers once it is up.
  await expect
    .poll(
      async () => {
        if (processus.exitCode !== null) return 'hôte terminé';
        return fetch(`http://127.0.0.1:${portDebogage}/json/version`).then((r) => r.status, () => 0);
      },
      { timeout: 30_000 },
    )
    .toBe(200);
  const navigateur = await chromium.connectOverCDP(`http://127.0.0.1:${portDebogage}`);
  const contexte = navigateur.contexts()[0];
  await expect.poll(() => contexte.pages().some((p) => p.url() === `${ORIGINE}/`), { timeout: 30_000 }).toBe(true);
  const page = contexte.pages().find((p) => p.url() === `${ORIGINE}/`)!;
  return { env, processus, fin, navigateur, page };
}

/** The record of the owner's database whose client is `client`, read in the page. */
function venteDe(page: Page, client: string): Promise<string | null> {
  return page.evaluate(
    (nom) =>
      new Promise<string | null>((ok, ko) => {
        const r = indexedDB.open('veldra_com_veldra_ondivo');
        r.onerror = () => ko(r.error);
        r.onsuccess = () => {
          const tout = r.result.transaction('ventes_piscicoles').objectStore('ventes_piscicoles').getAll();
          tout.onsuccess = () => {
            r.result.close();
            const trouvee = (tout.result as { nom_client?: string }[]).find((v) => v.nom_client === nom);
            ok(trouvee ? nom : null);
          };
          tout.onerror = () => ko(tout.error);
        };
      }),
    client,
  );
}

/** The host's own record of its port, while it runs. */
function portDeLHote(maison: string): number {
  const fichier = join(maison, '.local', 'share', 'VELDRA', 'com.veldra.ondivo', 'fenetre-app.json');
  return (JSON.parse(readFileSync(fichier, 'utf8')) as { port: number }).port;
}

test('the app window: first start, a record, a PDF, Wi-Fi sharing; the farm outlives a restart on another port', async ({ browser }) => {
  test.setTimeout(240_000);
  const maison = mkdtempSync(join(tmpdir(), 'veldra-fenetre-app-'));
  const documents = join(maison, 'Documents', 'VELDRA Ondivo');
  let hote: HoteFenetre | null = null;
  let occupant: Server | null = null;
  try {
    hote = await demarrer(maison);
    const page = hote.page;
    expect(await page.evaluate(() => [location.origin, isSecureContext, typeof crypto.subtle])).toEqual([ORIGINE, true, 'object']);
    const port = portDeLHote(maison);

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
    await expect(message).toContainText(`Fichier enregistré dans : ${documents}/`, { timeout: 30_000 });
    const pdfs = readdirSync(documents).filter((f) => f.endsWith('.pdf'));
    expect(pdfs).toHaveLength(1);
    expect(infosPdf(join(documents, pdfs[0])).pages).toBeGreaterThanOrEqual(1);

    // Wi-Fi sharing, and a collaborator joining from another loopback address
    await page.getByTestId('nav-equipe').click();
    await page.getByTestId('btn-toggle-wifi').click();
    await expect(page.getByTestId('badge-serveur-wifi')).toHaveText(/^Actif · http:\/\/[0-9.]+:\d+$/, { timeout: 15_000 });
    const portWifi = new URL((await page.getByTestId('badge-serveur-wifi').textContent())!.replace('Actif · ', '')).port;
    await page.getByTestId('collab-nom').fill('Awa Koné');
    await page.getByTestId('collab-id').fill('awa');
    await page.getByTestId('collab-mdp').fill(MDP_INITIAL);
    await page.getByTestId('collab-pin').fill(PIN_INITIAL);
    await page.getByTestId('btn-creer-collab').click();
    await expect(page.getByTestId('code-invitation-genere')).toHaveText(/^\d{6}$/, { timeout: 15_000 });
    const code = (await page.getByTestId('code-invitation-genere').textContent())!;
    const contexteCollab = await browser.newContext({ locale: 'fr-FR' });
    const collab = await contexteCollab.newPage();
    await collab.goto(`http://127.0.0.2:${portWifi}/rejoindre-equipe?invite=${code}`);
    await expect(collab.getByTestId('wifi-input-code')).toHaveValue(code);
    await premierAcces(collab);
    await contexteCollab.close();

    // an ordinary page elsewhere on this machine cannot reach the bridge
    const ordinaire = await browser.newPage();
    await ordinaire.goto(serveUrl());
    const tentatives = await ordinaire.evaluate(async (p) => {
      const corps = JSON.stringify({
        cmd: 'enregistrer_fichier_local',
        args: { dossierApp: 'VELDRA Ondivo', nomFichier: 'intrus.pdf', contenuBase64: 'JVBERi0=', ouvrirApres: false },
      });
      const essai = (url: string, mode: RequestMode) =>
        fetch(url, { method: 'POST', body: corps, mode, credentials: 'include' }).then(
          (r) => `réponse ${r.type} ${r.status}`,
          () => 'refusé',
        );
      return [
        await essai(`http://127.0.0.1:${p}/hote/pont`, 'cors'),
        await essai(`http://127.0.0.1:${p}/hote/pont`, 'no-cors'),
        await essai('http://ondivo.localhost/hote/pont', 'no-cors'),
      ];
    }, port);
    // refused as a CORS call; sent blind, it is answered 403 unseen; our name leads nowhere there
    expect(tentatives).toEqual(['refusé', 'réponse opaque 0', 'refusé']);
    await ordinaire.close();
    const direct = await fetch(`http://127.0.0.1:${port}/hote/pont`, { method: 'POST', body: '{}' });
    expect(direct.status).toBe(403);
    expect(existsSync(join(documents, 'intrus.pdf'))).toBe(false);

    // a second start opens another window of the running host, with its own bridge session
    const second = spawn(hostBinary(), ['--app-window'], { env: hote.env, stdio: 'ignore' });
    expect(await new Promise((ok) => second.once('exit', ok))).toBe(0);
    const fenetres = () => hote!.navigateur.contexts()[0].pages().filter((p) => p.url() === `${ORIGINE}/`);
    await expect.poll(() => fenetres().length, { timeout: 30_000 }).toBe(2);
    const autre = fenetres().find((p) => p !== page)!;
    await expect(autre.getByTestId('ecran-connexion').or(autre.getByTestId('accueil'))).toBeVisible({ timeout: 30_000 });
    expect(await autre.evaluate(() => window.veldraHote!.invoke('commande_autre_fenetre', {}).catch((e: Error) => e.message))).toBe(
      'Commande inconnue : commande_autre_fenetre',
    );
    // a file too large for the HTTP core is refused in words, never half saved
    const tropGros = await autre.evaluate(() =>
      window.veldraHote!.invoke('enregistrer_fichier_local', {
        dossierApp: 'VELDRA Ondivo', nomFichier: 'gros.bin', contenuBase64: 'A'.repeat(5 * 1024 * 1024), ouvrirApres: false,
      }).then(() => 'accepté', (e: Error) => e.message),
    );
    expect(tropGros).toBe('Fichier trop volumineux pour la fenêtre de VELDRA Ondivo (plus de 4 Mo une fois encodé).');
    expect(existsSync(join(documents, 'gros.bin'))).toBe(false);
    await autre.close();
    expect(hote.processus.exitCode).toBeNull();

    // closing the window ends the host, and its Wi-Fi server with it
    await page.close();
    expect(await hote.fin).toBe(0);
    await expect(fetch(`http://127.0.0.1:${portWifi}/api/wifi/info`)).rejects.toThrow();
    await hote.navigateur.close();
    hote = null;

    // the old port is taken now: the next host gets another, the farm is still there
    occupant = createServer();
    await new Promise<void>((ok) => occupant!.listen(port, '127.0.0.1', () => ok()));
    hote = await demarrer(maison);
    expect(portDeLHote(maison)).not.toBe(port);
    const relancee = hote.page;
    await expect(relancee.getByTestId('ecran-connexion').or(relancee.getByTestId('accueil'))).toBeVisible({ timeout: 30_000 });
    if (await relancee.getByTestId('ecran-connexion').isVisible()) {
      await deverrouiller(relancee, 'proprietaire');
      await expect(relancee.getByTestId('accueil')).toBeVisible({ timeout: 30_000 });
    }
    expect(await venteDe(relancee, SAISIES.module1.nom_client)).toBe(SAISIES.module1.nom_client);
    await relancee.close();
    expect(await hote.fin).toBe(0);
    await hote.navigateur.close();
    hote = null;
  } finally {
    if (hote) {
      if (hote.processus.exitCode === null) process.kill(-hote.processus.pid!, 'SIGTERM');
      await hote.fin;
    }
    occupant?.close();
    rmSync(maison, { recursive: true, force: true });
  }
});

test('without the browser the program names what to install and the self-test fails', async () => {
  const maison = mkdtempSync(join(tmpdir(), 'veldra-fenetre-app-'));
  try {
    const hote = spawn(hostBinary(), ['--app-window', '--self-test'], {
      env: { PATH: process.env.PATH, HOME: maison, XDG_DATA_HOME: join(maison, 'donnees'), VELDRA_APP_BROWSER: join(maison, 'absent') },
      stdio: ['ignore', 'ignore', 'pipe'],
    });
    let erreur = '';
    hote.stderr!.on('data', (bout: Buffer) => (erreur += bout.toString('utf8')));
    expect(await new Promise((ok) => hote.once('close', ok))).toBe(1);
    expect(erreur).toContain('introuvable sur cet ordinateur. Installez le paquet « chromium » (sudo apt install chromium)');
  } finally {
    rmSync(maison, { recursive: true, force: true });
  }
});
