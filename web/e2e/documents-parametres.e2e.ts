// The document cards of the settings screen.
import { deflateSync, crc32 } from 'node:zlib';
import { expect, test } from './fixtures';
import { loadExamples } from './documents-outils';
import { createOwner, violationsGraves } from './shell-outils';

// creating the owner (PBKDF2) and the first PDF (generator load) take seconds on a busy machine
test.beforeEach(() => test.slow());

/** A small real PNG (one colour). */
function png(w: number, h: number): Buffer {
  const bloc = (type: string, donnees: Buffer) => {
    const l = Buffer.alloc(4);
    l.writeUInt32BE(donnees.length);
    const corps = Buffer.concat([Buffer.from(type, 'ascii'), donnees]);
    const c = Buffer.alloc(4);
    c.writeUInt32BE(crc32(corps) >>> 0);
    return Buffer.concat([l, corps, c]);
  };
  const ihdr = Buffer.alloc(13);
  ihdr.writeUInt32BE(w, 0);
  ihdr.writeUInt32BE(h, 4);
  ihdr.set([8, 2, 0, 0, 0], 8);
  const ligne = Buffer.concat([Buffer.from([0]), Buffer.alloc(w * 3, 0x40)]);
  return Buffer.concat([
    Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
    bloc('IHDR', ihdr),
    bloc('IDAT', deflateSync(Buffer.concat(Array.from({ length: h }, () => ligne)))),
    bloc('IEND', Buffer.alloc(0)),
  ]);
}

async function ouvrirParametres(page: import('@playwright/test').Page) {
  await page.getByTestId('bouton-parametres').click();
  await expect(page.getByTestId('ecran-parametres')).toBeVisible();
}

test('identity: a country rewrites the mentions, the save is journaled and reaches the documents', async ({ page, erreurs }) => {
  await page.setViewportSize({ width: 1280, height: 900 });
  await createOwner(page);
  await ouvrirParametres(page);
  const mentions = page.getByLabel('Mentions en-tête A4');
  await mentions.fill('Mentions écrites à la main');
  await page.getByLabel('Pays & devise').selectOption({ label: 'Gabon (+241 — FCFA)' });
  await expect(mentions).toHaveValue('Gabon\nDevise : FCFA (XAF)');
  await page.getByLabel('Pays & devise').selectOption({ label: 'République démocratique du Congo (+243 — CDF)' });
  await expect(mentions).toHaveValue('République démocratique du Congo\nDevise : CDF (CDF)');
  await page.getByTestId('param-nom-org').fill('Ferme Piscicole de la Léfini');
  await page.getByLabel('Ville signature').fill('Kinshasa');
  await page.getByTestId('btn-sauver-structure').click();
  const message = page.getByTestId('message-parametres');
  await expect(message).toContainText('Identité et préférences documentaires enregistrées.');
  await message.getByRole('button', { name: 'Fermer' }).click();
  await expect(message).toHaveCount(0);

  // after a reload the stored identity is the one in use
  await page.reload();
  await page.getByTestId('bouton-parametres').click();
  await expect(page.getByTestId('param-nom-org')).toHaveValue('Ferme Piscicole de la Léfini');
  await page.getByTestId('nav-journal').click();
  await expect(page.getByText('MAJ_PARAMETRES').first()).toBeVisible();
  expect(erreurs.tout()).toEqual([]);
});

test('visuals: import, checkboxes and "Retour au manuscrit"; the viewer follows', async ({ page }) => {
  await page.setViewportSize({ width: 1280, height: 900 });
  await createOwner(page);
  await ouvrirParametres(page);
  const cartes = page.getByTestId('param-visuels');
  const message = page.getByTestId('message-parametres');
  await cartes.locator('input[type=file]').nth(0).setInputFiles({ name: 'logo.png', mimeType: 'image/png', buffer: png(60, 30) });
  await expect(message).toContainText('Visuel importé et activé pour vos documents A4.');
  await expect(page.getByAltText('Aperçu logo')).toBeVisible();
  await expect(page.getByLabel('Afficher mon logo sur les PDF')).toBeChecked();
  await cartes.locator('input[type=file]').nth(1).setInputFiles({ name: 'signature.png', mimeType: 'image/png', buffer: png(80, 30) });
  await expect(page.getByLabel('Apposer ma signature')).toBeChecked();
  await cartes.locator('input[type=file]').nth(2).setInputFiles({ name: 'cachet.png', mimeType: 'image/png', buffer: png(40, 40) });
  await expect(page.getByAltText('Aperçu cachet')).toBeVisible();

  await page.getByLabel('Afficher mon logo sur les PDF').uncheck();
  await expect(message).toContainText('Identité et préférences documentaires enregistrées.');
  await expect(page.getByAltText('Aperçu logo')).toBeVisible();

  await page.getByRole('button', { name: 'Retour au manuscrit' }).click();
  await expect(message).toContainText('Retour au manuscrit activé : vos documents laissent un espace libre pour signature manuelle.');
  await expect(page.getByLabel('Apposer ma signature')).not.toBeChecked();
  await expect(page.getByLabel('Apposer mon cachet')).not.toBeChecked();
  await expect(page.getByAltText('Aperçu signature')).toBeVisible();

  // the signature comes back without a new import
  await page.getByLabel('Apposer ma signature').check();
  await page.getByTestId('nav-accueil').click();
  await loadExamples(page);
  await page.getByTestId('nav-module1').click();
  await page.getByTestId('apercu-module1').click();
  const feuille = page.getByTestId('apercu-feuille-a4');
  await expect(feuille.getByAltText('Signature')).toBeVisible();
  await expect(feuille.getByAltText('Logo entreprise')).toHaveCount(0);
  await expect(feuille).toContainText('Signature importée');
});

test('orientation rows store at once; the reset restores the recommendations', async ({ page }) => {
  await page.setViewportSize({ width: 1280, height: 900 });
  await createOwner(page);
  await ouvrirParametres(page);
  const bloc = page.getByTestId('bloc-orientation-parametres');
  await expect(bloc).toContainText('Orientation par défaut des impressions et exports PDF');
  await expect(page.getByTestId('param-orientation-fiche-selecteur')).toContainText('(Recommandé : Portrait)');
  await expect(page.getByTestId('param-orientation-vierge-selecteur')).toContainText('(Recommandé : Paysage)');
  await page.getByTestId('param-orientation-fiche-landscape').click();
  const message = page.getByTestId('message-parametres');
  await expect(message).toContainText('Orientation des fiches individuelles enregistrée : Paysage.');
  await expect(page.getByTestId('param-orientation-fiche-landscape')).toHaveAttribute('aria-checked', 'true');
  await page.getByTestId('param-orientation-liste-portrait').click();
  await expect(message).toContainText('Orientation des états récapitulatifs enregistrée : Portrait.');
  await page.getByTestId('param-orientation-vierge-portrait').click();
  await expect(message).toContainText('Orientation des fiches vierges enregistrée : Portrait.');
  expect(await page.evaluate(() => JSON.parse(localStorage.getItem('veldra-doc-orientation-v1') ?? '{}'))).toEqual({
    fiche: 'landscape',
    liste: 'portrait',
    vierge: 'portrait',
    contrat: 'portrait',
    derniere: 'portrait',
  });
  expect(await violationsGraves(page)).toEqual([]);
  await page.getByTestId('btn-reset-orientation').click();
  await expect(message).toContainText('Orientations recommandées rétablies (Portrait pour fiches, Paysage pour états et fiches vierges).');
  await expect(page.getByTestId('param-orientation-fiche-portrait')).toHaveAttribute('aria-checked', 'true');
  await expect(page.getByTestId('param-orientation-liste-landscape')).toHaveAttribute('aria-checked', 'true');
  expect(await page.evaluate(() => localStorage.getItem('veldra-doc-orientation-v1'))).toBeNull();
});

test('a file that is not a PNG, JPEG or WebP picture is refused and the previous logo stays', async ({ page, erreurs }) => {
  await page.setViewportSize({ width: 1280, height: 900 });
  await createOwner(page);
  await ouvrirParametres(page);
  const logo = page.getByTestId('param-visuels').locator('input[type=file]').nth(0);
  const message = page.getByTestId('message-parametres');
  await logo.setInputFiles({ name: 'logo.png', mimeType: 'image/png', buffer: png(60, 30) });
  await expect(message).toContainText('Visuel importé et activé pour vos documents A4.');
  const avant = await page.getByAltText('Aperçu logo').getAttribute('src');

  const refuse = "Ce fichier n'est pas une image PNG, JPEG ou WebP lisible : le visuel précédent est conservé.";
  for (const fichier of [
    { name: 'logo.png', mimeType: 'image/png', buffer: Buffer.from('pas une image') },
    { name: 'logo.svg', mimeType: 'image/svg+xml', buffer: Buffer.from('<svg xmlns="http://www.w3.org/2000/svg" width="10" height="10"><rect width="10" height="10"/></svg>') },
    { name: 'coupe.png', mimeType: 'image/png', buffer: png(60, 30).subarray(0, 40) },
  ]) {
    await message.getByRole('button', { name: 'Fermer' }).click();
    await logo.setInputFiles(fichier);
    await expect(message).toHaveText(new RegExp(refuse.replace(/[()]/g, '\\$&')));
    await expect(page.getByAltText('Aperçu logo')).toHaveAttribute('src', avant ?? '');
  }

  // documents still come out, with the earlier logo
  await page.getByTestId('nav-accueil').click();
  await loadExamples(page);
  await page.getByTestId('nav-module1').click();
  await page.getByTestId('liste-module1').getByRole('button', { name: 'Ouvrir' }).first().click();
  await page.getByTestId('pdf-module1').click();
  await expect(page.getByTestId('message-info-module')).toContainText('(Portrait (A4 vertical))', { timeout: 30_000 });
  await expect(page.getByTestId('message-info-module')).not.toContainText('Erreur');
  expect(erreurs.tout()).toEqual([]);
});

/** Puts a picture drawn in the page (w × h, noise, optionally half transparent) into the chosen file input. */
async function importerDessin(page: import('@playwright/test').Page, index: number, w: number, h: number, transparent: boolean) {
  await page.evaluate(
    async ({ index, w, h, transparent }) => {
      const canvas = document.createElement('canvas');
      canvas.width = w;
      canvas.height = h;
      const ctx = canvas.getContext('2d')!;
      // a gradient with grain: detail like a photo's, which the encoders cannot drop
      const bande = ctx.createImageData(w, 100);
      const grain = new Uint8Array(65536);
      for (let y = 0; y < h; y += 100) {
        const d = bande.data;
        for (let i = 0; i < d.length; i++) {
          if ((i & 65535) === 0) crypto.getRandomValues(grain);
          const px = i >> 2;
          d[i] = (i & 3) === 3 ? 255 : ((((px % w) + y) >> 4) & 255) ^ (grain[i & 65535] & 31);
        }
        ctx.putImageData(bande, 0, y);
      }
      if (transparent) ctx.clearRect(0, 0, w / 2, h);
      const type = transparent ? 'image/png' : 'image/jpeg';
      const blob = await new Promise<Blob>((ok) => canvas.toBlob((b) => ok(b!), type, 0.95));
      const fichier = new File([blob], transparent ? 'dessin.png' : 'photo.jpg', { type });
      const dt = new DataTransfer();
      dt.items.add(fichier);
      const input = document.querySelectorAll<HTMLInputElement>('[data-testid="param-visuels"] input[type=file]')[index];
      input.files = dt.files;
      input.dispatchEvent(new Event('change', { bubbles: true }));
      return fichier.size;
    },
    { index, w, h, transparent },
  );
}

/** Type, size and length of a preview's stored picture. */
const image = (page: import('@playwright/test').Page, alt: string) =>
  page.getByAltText(alt).evaluate(async (img: HTMLImageElement) => {
    await img.decode();
    return { type: img.src.slice(5, img.src.indexOf(';')), largeur: img.naturalWidth, hauteur: img.naturalHeight, longueur: img.src.length };
  });

test('a large photo is reduced at import; documents with it stay small', async ({ pageHote: page, hote }) => {
  test.setTimeout(180_000);
  await page.setViewportSize({ width: 1280, height: 900 });
  await createOwner(page);
  await ouvrirParametres(page);
  const message = page.getByTestId('message-parametres');
  await importerDessin(page, 0, 6000, 4000, false);
  await expect(message).toContainText('Visuel importé et activé pour vos documents A4.', { timeout: 60_000 });
  const logo = await image(page, 'Aperçu logo');
  expect(logo).toMatchObject({ type: 'image/jpeg', largeur: 1200, hauteur: 800 });
  expect(logo.longueur).toBeLessThan(1_000_000);
  // a picture with transparency stays a PNG
  await message.getByRole('button', { name: 'Fermer' }).click();
  await importerDessin(page, 2, 2400, 1600, true);
  await expect(message).toContainText('Visuel importé et activé pour vos documents A4.', { timeout: 60_000 });
  expect(await image(page, 'Aperçu cachet')).toMatchObject({ type: 'image/png', largeur: 1200, hauteur: 800 });
  await page.getByLabel('Apposer mon cachet').uncheck();

  await page.getByTestId('nav-accueil').click();
  await loadExamples(page);
  await page.getByTestId('nav-module1').click();
  await page.getByTestId('liste-module1').getByRole('button', { name: 'Ouvrir' }).first().click();
  await page.getByTestId('pdf-module1').click();
  const info = page.getByTestId('message-info-module');
  await expect(info).toContainText('(Portrait (A4 vertical))', { timeout: 30_000 });
  const chemin = (await info.innerText()).split('Fichier enregistré dans : ')[1].split(' (Portrait')[0].trim();
  const { size } = await import('node:fs/promises').then((fs) => fs.stat(chemin));
  expect(size).toBeLessThan(1_000_000);
  expect(chemin.startsWith(hote.documents)).toBe(true);
});
