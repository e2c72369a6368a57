// The page served by the host: its shell markup, its static files, and a
// first render without any console error or failed request.
import { readFileSync } from 'node:fs';
import type { Page } from '@playwright/test';
import { collecterErreurs, expect, test, type JournalErreurs } from './fixtures';

const ICONES: { cles: string[] } = JSON.parse(
  readFileSync(new URL('../scripts/icones.json', import.meta.url), 'utf8'),
);

const CSP =
  "default-src 'self' 'unsafe-inline' 'unsafe-eval' data: blob:; img-src 'self' data: blob:; " +
  "font-src 'self' data:; connect-src 'self' http://127.0.0.1:* http://localhost:* ws://127.0.0.1:* ws://localhost:*";

const TETE_ATTENDUE = [
  'meta charset="UTF-8"',
  `meta content="${CSP}" http-equiv="Content-Security-Policy"`,
  'meta content="width=device-width, initial-scale=1.0, viewport-fit=cover" name="viewport"',
  'meta content="#1D3F91" name="theme-color"',
  'meta content="Pilotez hors ligne votre ferme piscicole (tilapias et poissons-chats en étangs de terre ou bassins béton) : ventes et récoltes, suivi étangs/alevins, stocks granulés, mareyeuses et caisse." name="description"',
  'link href="./favicon.svg" rel="icon"',
  'title "VELDRA Ondivo — Application hors ligne VELDRA"',
];

// The built page adds its script (and, when there is one, its style sheet
// and preloaded chunks) from ./assets/.
const ASSET_SCRIPT = /^script crossorigin="" src="\.\/assets\/[^"/]+\.js" type="module"$/;
const ASSET_LIEN = /^link (crossorigin="" )?href="\.\/assets\/[^"/]+\.(css|js)" rel="(stylesheet|modulepreload)"$/;

test('index.html holds exactly the page shell', async ({ page, request }) => {
  const reponse = await request.get('/');
  expect(reponse.status()).toBe(200);
  expect(reponse.headers()['content-type']).toMatch(/^text\/html/);
  const html = await reponse.text();

  const structure = await page.evaluate((source) => {
    const doc = new DOMParser().parseFromString(source, 'text/html');
    const decrire = (el: Element) => {
      const attributs = [...el.attributes]
        .map((a) => `${a.name}="${a.value}"`)
        .sort()
        .join(' ');
      const texte = el.tagName === 'TITLE' ? ` "${el.textContent}"` : '';
      return `${el.tagName.toLowerCase()}${attributs ? ' ' + attributs : ''}${texte}`;
    };
    return {
      doctype: doc.doctype?.name ?? null,
      lang: doc.documentElement.getAttribute('lang'),
      theme: doc.documentElement.getAttribute('data-theme'),
      htmlAttributs: doc.documentElement.attributes.length,
      tete: [...doc.head.children].map(decrire),
      corps: [...doc.body.children].map(decrire),
      racineVide: doc.getElementById('root')?.childNodes.length === 0,
      texteCorps: (doc.body.textContent ?? '').trim(),
    };
  }, html);

  expect(structure.doctype).toBe('html');
  expect([structure.lang, structure.theme, structure.htmlAttributs]).toEqual(['fr', 'clair', 2]);
  expect(structure.tete.filter((e) => !ASSET_SCRIPT.test(e) && !ASSET_LIEN.test(e))).toEqual(TETE_ATTENDUE);
  expect(structure.tete.filter((e) => ASSET_SCRIPT.test(e))).toHaveLength(1);
  expect(structure.corps).toEqual(['div id="root"']);
  expect(structure.racineVide).toBe(true);
  expect(structure.texteCorps).toBe('');
});

test('static files are served with their media types', async ({ request }) => {
  const png = async (chemin: string) => {
    const r = await request.get(chemin);
    expect(r.status(), chemin).toBe(200);
    expect(r.headers()['content-type'], chemin).toBe('image/png');
    const octets = await r.body();
    expect(octets.subarray(1, 4).toString('latin1'), chemin).toBe('PNG');
    return [octets.readUInt32BE(16), octets.readUInt32BE(20)];
  };
  expect(await png('/icon-256.png')).toEqual([256, 256]);
  expect(await png('/icon-512.png')).toEqual([512, 512]);

  const favicon = await request.get('/favicon.svg');
  expect(favicon.status()).toBe(200);
  expect(favicon.headers()['content-type']).toMatch(/^image\/svg\+xml/);

  expect(ICONES.cles).toHaveLength(56);
  for (const cle of ICONES.cles) {
    const r = await request.get(`/icones/${cle}.svg`);
    expect(r.status(), cle).toBe(200);
    expect(r.headers()['content-type'], cle).toMatch(/^image\/svg\+xml/);
    const svg = await r.text();
    expect(svg, cle).toContain('stroke="currentColor"');
    expect(svg.match(/(?:fill|stroke)="(?!none"|currentColor")[^"]*"/g), cle).toBeNull();
  }
});

async function verifierRendu(page: Page, erreurs: JournalErreurs): Promise<void> {
  await page.goto('/');
  // The first screen changes as the shell grows; both show the product name.
  await expect(page.locator('#root')).toContainText('VELDRA Ondivo');
  await expect(page).toHaveTitle('VELDRA Ondivo — Application hors ligne VELDRA');

  const images = [
    './favicon.svg',
    './icon-256.png',
    './icon-512.png',
    './medias/logos/logo-veldra.svg',
    './medias/logos/logo-veldra.png',
    './medias/logos/signature-veldra.png',
    './medias/logos/cachet-veldra.png',
    ...ICONES.cles.map((cle) => `./icones/${cle}.svg`),
  ];
  const illisibles = await page.evaluate(async (sources) => {
    const echecs: string[] = [];
    for (const src of sources) {
      const img = new Image();
      img.src = src;
      try {
        await img.decode();
        if (img.naturalWidth === 0) echecs.push(src);
      } catch {
        echecs.push(src);
      }
    }
    return echecs;
  }, images);
  expect(illisibles).toEqual([]);

  await page.waitForLoadState('networkidle');
  expect(erreurs.tout()).toEqual([]);
}

test('desktop: the front end renders with no error and every image loads', async ({ page, erreurs }) => {
  await verifierRendu(page, erreurs);
});

test('phone: the front end renders with no error and every image loads', async ({ telephone }) => {
  const erreurs = collecterErreurs(telephone);
  await verifierRendu(telephone, erreurs);
  const ecran = await telephone.evaluate(() => ({
    largeur: window.innerWidth,
    hauteur: window.innerHeight,
    tactile: matchMedia('(pointer: coarse)').matches,
  }));
  expect(ecran).toEqual({ largeur: 390, hauteur: 844, tactile: true });
});
