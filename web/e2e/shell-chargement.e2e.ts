// The first screens (assistant, login, join) come in the entry chunk; the
// working screens follow in their own chunk, fetched in the background. The
// first screens must look complete without that chunk's stylesheet and stay
// the same when it lands; a chunk that cannot be fetched leaves a way to retry.
import type { BrowserContextOptions, Page } from '@playwright/test';
import { expect, OPTIONS_TELEPHONE, test, type HotePontStdio } from './fixtures';
import { adresseLan, CODE, compteCollaborateur, connexionDirecte, startServer, MDP_PERSO, PIN_PERSO, snapshot } from './collab-outils';
import { createOwner } from './shell-outils';

const FEUILLE_TRAVAIL = /\/assets\/workingArea-[^/]+\.css$/;
const CODE_TRAVAIL = /\/assets\/workingArea-[^/]+\.js$/;
const BUREAU: BrowserContextOptions = { viewport: { width: 1280, height: 900 } };
const MESSAGE = 'Chargement impossible. Vérifiez le Wi-Fi puis réessayez.';

/** Every computed style of every element, keyed by position, tag, test id and classes. */
function styles(page: Page): Promise<Record<string, string>> {
  return page.evaluate(() => {
    const sortie: Record<string, string> = {};
    document.querySelectorAll('*').forEach((el, i) => {
      const cle = `${i} ${el.tagName.toLowerCase()}[${el.getAttribute('data-testid') ?? ''}].${el.getAttribute('class') ?? ''}`;
      const cs = getComputedStyle(el);
      for (let k = 0; k < cs.length; k++) sortie[`${cle} ${cs[k]}`] = cs.getPropertyValue(cs[k]);
    });
    return sortie;
  });
}

/**
 * Holds the working stylesheet back while `ouvrir` draws a first screen, then
 * lets it land: the styles that changed when it did.
 */
async function changementsALArrivee(page: Page, ouvrir: () => Promise<void>): Promise<string[]> {
  let liberer!: () => void;
  const retenue = new Promise<void>((r) => (liberer = r));
  let demandee = false;
  await page.route(FEUILLE_TRAVAIL, async (route) => {
    demandee = true;
    await retenue;
    await route.continue();
  });
  await ouvrir();
  // the background fetch has begun: the screen is as drawn before the stylesheet
  await expect.poll(() => demandee).toBe(true);
  const avant = await styles(page);
  liberer();
  await page.waitForFunction((source) => [...document.styleSheets].some((f) => f.href !== null && new RegExp(source).test(f.href)), FEUILLE_TRAVAIL.source);
  const apres = await styles(page);
  return Object.keys({ ...avant, ...apres })
    .filter((k) => avant[k] !== apres[k])
    .map((k) => `${k}: ${avant[k]} → ${apres[k]}`);
}

const PREMIERS_ECRANS: { nom: string; options: BrowserContextOptions; ouvrir(page: Page, hote: HotePontStdio): Promise<void> }[] = [
  {
    nom: 'join screen on a phone',
    options: OPTIONS_TELEPHONE,
    ouvrir: async (page, hote) => {
      const { port } = await startServer(hote, snapshot(compteCollaborateur()));
      await page.goto(adresseLan(port, '/rejoindre-equipe'));
      await expect(page.getByTestId('ecran-rejoindre-equipe')).toBeVisible();
    },
  },
  {
    nom: 'join screen, direct sign-in, on a phone',
    options: OPTIONS_TELEPHONE,
    ouvrir: async (page, hote) => {
      const { port } = await startServer(hote, snapshot(compteCollaborateur()));
      await page.goto(adresseLan(port, '/rejoindre-equipe'));
      await page.getByTestId('onglet-connexion-directe').click();
      await expect(page.getByTestId('wifi-login-pin')).toBeVisible();
    },
  },
  {
    nom: 'join screen, first access, on a phone',
    options: OPTIONS_TELEPHONE,
    ouvrir: async (page, hote) => {
      const { port } = await startServer(hote, snapshot(compteCollaborateur()));
      await page.goto(adresseLan(port, `/rejoindre-equipe?invite=${CODE}`));
      await page.getByTestId('btn-verifier-invitation-wifi').click();
      await expect(page.getByTestId('bloc-personnalisation-premier-acces')).toBeVisible();
    },
  },
  {
    nom: 'assistant on a phone',
    options: OPTIONS_TELEPHONE,
    ouvrir: async (page) => {
      await page.goto('/');
      await expect(page.getByTestId('bouton-creer-proprietaire')).toBeVisible();
    },
  },
  {
    nom: 'assistant on a desktop',
    options: BUREAU,
    ouvrir: async (page) => {
      await page.goto('/');
      await expect(page.getByTestId('bouton-creer-proprietaire')).toBeVisible();
    },
  },
  {
    nom: "assistant's organisation step on a desktop",
    options: BUREAU,
    ouvrir: async (page) => {
      await page.goto('/');
      await page.getByRole('button', { name: 'Configurer ma structure' }).click();
      await expect(page.getByLabel('Nom de votre structure')).toBeVisible();
    },
  },
  {
    nom: 'login screen on a desktop',
    options: BUREAU,
    ouvrir: async (page) => {
      // the owner exists; a new tab of the same profile opens locked
      const premier = await page.context().newPage();
      await createOwner(premier);
      await premier.close();
      await page.goto('/');
      await expect(page.getByTestId('bouton-deverrouiller')).toBeVisible();
    },
  },
];

for (const cas of PREMIERS_ECRANS) {
  test(`${cas.nom}: complete before the working stylesheet, unchanged when it lands`, async ({ browser, hote, baseURL }) => {
    const contexte = await browser.newContext({ ...cas.options, baseURL, locale: 'fr-FR' });
    const page = await contexte.newPage();
    expect(await changementsALArrivee(page, () => cas.ouvrir(page, hote))).toEqual([]);
    await contexte.close();
  });
}

/** A collaborator's phone on the join screen, the working chunk's fetch failing while `coupe()` says so. */
async function telephoneCollaborateur(browser: import('@playwright/test').Browser, hote: HotePontStdio, coupe: (n: number) => boolean) {
  const { port } = await startServer(hote, snapshot(compteCollaborateur({ premierAcces: false, mdp: MDP_PERSO, pin: PIN_PERSO })));
  const contexte = await browser.newContext({ ...OPTIONS_TELEPHONE, locale: 'fr-FR' });
  const page = await contexte.newPage();
  let demandes = 0;
  await page.route(CODE_TRAVAIL, (route) => (coupe(++demandes) ? route.abort('internetdisconnected') : route.continue()));
  await page.goto(adresseLan(port, '/rejoindre-equipe'));
  await expect(page.getByTestId('ecran-rejoindre-equipe')).toBeVisible();
  // the background fetch has been tried
  await expect.poll(() => demandes).toBeGreaterThan(0);
  return { contexte, page };
}

test('the working chunk failing in the background goes unnoticed: signing in fetches it again', async ({ browser, hote }) => {
  test.setTimeout(60_000);
  const { contexte, page } = await telephoneCollaborateur(browser, hote, (n) => n === 1);
  await connexionDirecte(page);
  await expect(page.getByTestId('banniere-wifi-secondaire')).toBeVisible();
  await expect(page.getByText(MESSAGE)).toHaveCount(0);
  await contexte.close();
});

test('the working chunk out of reach at sign-in: a plain message, and "Réessayer" opens the home screen once it is back', async ({ browser, hote }) => {
  test.setTimeout(60_000);
  let reseau = false;
  let demandes = 0;
  const { contexte, page } = await telephoneCollaborateur(browser, hote, (n) => {
    demandes = n;
    return !reseau;
  });
  await page.getByTestId('onglet-connexion-directe').click();
  await page.getByTestId('wifi-login-identifiant').fill('awa');
  await page.getByTestId('wifi-login-mdp').fill(MDP_PERSO);
  await page.getByTestId('wifi-login-pin').fill(PIN_PERSO);
  await page.getByTestId('btn-connexion-collaborateur-wifi').click();

  await expect(page.getByRole('alert')).toHaveText(MESSAGE, { timeout: 30_000 });
  await expect(page.locator('.entete-titre')).toHaveText('VELDRA Ondivo');
  const reessayer = page.getByRole('button', { name: 'Réessayer' });
  // still out of reach: tried again, the message comes back
  const avant = demandes;
  await reessayer.click();
  await expect.poll(() => demandes).toBeGreaterThan(avant);
  await expect(page.getByRole('alert')).toHaveText(MESSAGE);

  reseau = true;
  await page.getByRole('button', { name: 'Réessayer' }).click();
  await expect(page.getByTestId('accueil')).toBeVisible();
  await expect(page.getByTestId('banniere-wifi-secondaire')).toBeVisible();
  await expect(page.getByRole('alert')).toHaveCount(0);
  await contexte.close();
});
