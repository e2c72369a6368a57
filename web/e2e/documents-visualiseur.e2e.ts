// The internal A4 viewer, the blank form, the record sheet export and printing, as a user clicks them.
import { readdir } from 'node:fs/promises';
import { join } from 'node:path';
import { expect, test } from './fixtures';
import { infosPdf, insererVentes, textePdf, loadExamples } from './documents-outils';
import { createOwner, violationsGraves } from './shell-outils';
import { ouvrirModule } from './workspace-outils';

// creating the owner (PBKDF2) and the first PDF (generator load) take seconds on a busy machine
test.beforeEach(() => test.slow());

test('Aperçu → viewer → Paysage → page 2 → Escape', async ({ page, erreurs }) => {
  await page.setViewportSize({ width: 1280, height: 900 });
  await createOwner(page);
  await insererVentes(page, 25);
  await ouvrirModule(page, 'module1');
  await expect(page.getByTestId('liste-module1').locator('tbody tr[data-ligne]').first()).toBeVisible();
  await page.getByTestId('orientation-liste-portrait').click();
  await page.getByTestId('apercu-module1').click();

  const viewer = page.getByTestId('visualiseur-a4-interne');
  await expect(viewer).toBeVisible();
  await expect(page.getByRole('dialog', { name: 'Visualiseur PDF A4 : État — Ventes poissons frais, fumés, pêches de récolte et règlements' })).toBeVisible();
  const feuille = page.getByTestId('apercu-feuille-a4');
  await expect(feuille).toHaveAttribute('data-orientation', 'portrait');
  await expect(page.getByTestId('doc-page-ind')).toHaveText('Page 1 / 2');
  await expect(page.getByTestId('doc-page-prec')).toBeDisabled();
  await expect(feuille.locator('tbody tr')).toHaveCount(16);
  await expect(feuille).toContainText('Format : A4 Portrait');

  await page.getByTestId('orientation-apercu-landscape').click();
  await expect(feuille).toHaveAttribute('data-orientation', 'landscape');
  await expect(page.getByTestId('orientation-apercu-landscape')).toHaveAttribute('aria-checked', 'true');
  await expect(page.getByTestId('doc-page-ind')).toHaveText('Page 1 / 3');
  await expect(page.getByTestId('doc-zoom-fit')).toHaveAttribute('aria-pressed', 'true');
  await page.getByTestId('doc-page-suiv').click();
  await expect(page.getByTestId('doc-page-ind')).toHaveText('Page 2 / 3');
  await expect(feuille).toContainText('A4 Paysage · Page 2 / 3');
  await expect(feuille.locator('tbody tr')).toHaveCount(10);
  await expect(feuille.locator('tfoot')).toHaveCount(0);
  await page.getByTestId('doc-page-suiv').click();
  await expect(feuille.locator('tfoot')).toContainText('TOTAL (25)');
  await expect(feuille).toContainText('Signature et cachet');
  await expect(page.getByTestId('doc-page-suiv')).toBeDisabled();
  // the choice is the list's stored preference
  expect(await page.evaluate(() => JSON.parse(localStorage.getItem('veldra-doc-orientation-v1') ?? '{}').liste)).toBe('landscape');
  expect(await violationsGraves(page)).toEqual([]);

  await page.keyboard.press('Escape');
  await expect(viewer).toHaveCount(0);
  await expect(page.getByTestId('module-module1')).toBeVisible();
  await expect(page.getByTestId('orientation-liste-landscape')).toHaveAttribute('aria-checked', 'true');
  expect(erreurs.tout()).toEqual([]);
});

test('zoom, fit modes and full screen', async ({ page }) => {
  await page.setViewportSize({ width: 1280, height: 900 });
  await createOwner(page);
  await loadExamples(page);
  await ouvrirModule(page, 'module1');
  await page.getByTestId('apercu-module1').click();
  const pct = page.getByTestId('doc-zoom-pct');
  await expect(pct).not.toHaveText('');
  for (let i = 0; i < 20; i++) await page.getByTestId('doc-zoom-plus').click();
  await expect(pct).toHaveText('200 %');
  await expect(page.getByTestId('doc-zoom-fit')).toHaveAttribute('aria-pressed', 'false');
  await page.getByTestId('doc-zoom-page').click();
  await expect(page.getByTestId('doc-zoom-page')).toHaveAttribute('aria-pressed', 'true');
  const pagePct = Number((await pct.textContent())?.replace(/\D/g, ''));
  expect(pagePct).toBeLessThan(100);
  await page.getByTestId('doc-plein-ecran').click();
  await expect(page.getByTestId('doc-plein-ecran')).toHaveText('Réduire');
  const boite = await page.getByTestId('visualiseur-a4-interne').boundingBox();
  expect(boite?.width).toBe(1280);
  await page.getByTestId('fermer-apercu').click();
  await expect(page.getByTestId('visualiseur-a4-interne')).toHaveCount(0);
});

test('the sheet shares its columns as the PDF does and keeps amounts and references on one line', async ({ page }) => {
  await page.setViewportSize({ width: 1280, height: 800 });
  await createOwner(page);
  await loadExamples(page);
  await ouvrirModule(page, 'module1');
  await page.getByTestId('apercu-module1').click();
  const feuille = page.getByTestId('apercu-feuille-a4');
  for (const [orientation, colonnes] of [['portrait', 6], ['landscape', 9]] as const) {
    await page.getByTestId(`orientation-apercu-${orientation}`).click();
    await expect(feuille).toHaveAttribute('data-orientation', orientation);
    await expect(feuille.locator('thead th')).toHaveCount(colonnes);
    // a summary table has no widths of its own: equal shares, as in the PDF
    const parts = await feuille.locator('table').evaluate((t) => {
      const total = t.getBoundingClientRect().width;
      return [...t.querySelectorAll('thead th')].map((th) => th.getBoundingClientRect().width / total);
    });
    for (const part of parts) expect(Math.abs(part - 1 / colonnes), orientation).toBeLessThan(0.01);
    const plusieursLignes = await feuille.locator('tbody td, tfoot td').evaluateAll((tds) =>
      tds
        .filter((td) => /^(OND-VT-\d+|[\d ]+ FCFA)$/.test(td.textContent ?? ''))
        .filter((td) => {
          const r = document.createRange();
          r.selectNodeContents(td);
          return new Set([...r.getClientRects()].map((x) => Math.round(x.top))).size > 1;
        })
        .map((td) => td.textContent),
    );
    expect(plusieursLignes, orientation).toEqual([]);
    expect(await feuille.locator('tbody td').filter({ hasText: /^OND-VT-001$/ }).count(), orientation).toBe(1);
    expect(await feuille.locator('tbody td').filter({ hasText: /^238 000 FCFA$/ }).count(), orientation).toBeGreaterThan(0);
  }
});

test('Fiche vierge and the record sheet are saved through the host into the documents folder', async ({ pageHote: page, hote }) => {
  await page.setViewportSize({ width: 1280, height: 900 });
  await createOwner(page);
  await loadExamples(page);
  await ouvrirModule(page, 'module1');
  const message = page.getByTestId('message-info-module');
  const dossier = join(hote.documents, 'VELDRA Ondivo');

  await page.getByTestId('fiche-vierge-module1').click();
  const vierge = join(dossier, 'fiche-vierge-module1-landscape.pdf');
  await expect(message).toContainText(`Fichier enregistré dans : ${vierge} (Paysage (A4 horizontal))`, { timeout: 30_000 });
  expect(infosPdf(vierge)).toEqual({ pages: 1, taille: '841.89 x 595.28' });
  expect(textePdf(vierge)).toContain('FICHE DE SAISIE VIERGE — VENTES POISSONS FRAIS');

  await page.getByTestId('liste-module1').getByRole('button', { name: 'Ouvrir' }).first().click();
  const fiche = page.getByTestId('fiche-module1');
  const reference = (await fiche.locator('h3').textContent())?.split(' — ').pop() ?? '';
  await page.getByTestId('pdf-module1').click();
  await expect(message).toContainText('(Portrait (A4 vertical))', { timeout: 30_000 });
  await expect(message).toContainText('(Portrait (A4 vertical))');
  const fichiers = (await readdir(dossier)).filter((f) => /^module1-portrait-\d+\.pdf$/.test(f));
  expect(fichiers).toHaveLength(1);
  const chemin = join(dossier, fichiers[0]);
  expect(infosPdf(chemin)).toEqual({ pages: 1, taille: '595.28 x 841.89' });
  const texte = textePdf(chemin);
  expect(texte).toContain('VENTE PISCICOLE');
  expect(texte).toContain(`Réf. : ${reference}`);
  expect(texte).toContain('A4 Portrait · Page 1 sur 1');
});

test('Imprimer writes the print page into a hidden frame and reports it', async ({ page, erreurs }) => {
  await page.setViewportSize({ width: 1280, height: 900 });
  await createOwner(page);
  await loadExamples(page);
  await ouvrirModule(page, 'module1');
  await page.getByTestId('liste-module1').getByRole('button', { name: 'Ouvrir' }).first().click();
  await page.evaluate(() => {
    // headless printing returns at once; count the frames asked to print
    (window as unknown as { __impressions: number }).__impressions = 0;
    new MutationObserver(() => {
      const cadre = document.querySelector('iframe');
      if (cadre?.contentWindow && !(cadre as unknown as { __espion?: boolean }).__espion) {
        (cadre as unknown as { __espion?: boolean }).__espion = true;
        cadre.contentWindow.print = () => {
          (window as unknown as { __impressions: number }).__impressions++;
        };
      }
    }).observe(document.body, { childList: true });
  });
  await page.getByTestId('imprimer-module1').click();
  await expect(page.getByTestId('message-info-module')).toContainText("Aperçu d'impression A4 envoyé vers l'imprimante. (Portrait (A4 vertical))");
  const cadre = page.frameLocator('iframe');
  await expect(cadre.locator('h1')).toHaveText('VENTE PISCICOLE');
  await expect(cadre.locator('.ftr')).toContainText('A4 Portrait · Page 1 / 1');
  await expect.poll(() => page.evaluate(() => (window as unknown as { __impressions: number }).__impressions)).toBe(1);
  await expect(page.locator('iframe')).toHaveCount(0, { timeout: 6000 });
  expect(erreurs.tout()).toEqual([]);
});
