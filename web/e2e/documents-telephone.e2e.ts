// Documents on a phone: the "Outils" drawer, the row action sheet and "PDF interne".
import { expect, test } from './fixtures';
import { loadExamples } from './documents-outils';
import { createOwner, violationsGraves } from './shell-outils';

// creating the owner (PBKDF2) and the first PDF (generator load) take seconds on a busy machine
test.beforeEach(() => test.slow());

test('phone: tools drawer entries, action sheet viewer, "PDF interne"', async ({ telephone: page }) => {
  await createOwner(page);
  await loadExamples(page);
  await page.getByTestId('barre-navigation-bas').getByRole('button', { name: /Ventes/ }).click();
  await expect(page.getByTestId('module-module1')).toBeVisible();

  // Outils: the CSV tools, the list orientation, Aperçu and Fiche vierge live in the drawer
  const outils = page.getByTestId('btn-outils-mobile');
  await outils.click();
  await expect(page.getByTestId('csv-export-module1')).toBeVisible();
  await expect(page.getByTestId('csv-import-module1')).toBeAttached();
  await expect(page.getByTestId('orientation-liste-selecteur')).toBeVisible();
  await page.getByTestId('apercu-module1').click();
  await expect(outils).toHaveAttribute('aria-expanded', 'false');
  const viewer = page.getByTestId('visualiseur-a4-interne');
  await expect(viewer).toBeVisible();
  const boite = await viewer.boundingBox();
  expect(boite?.width).toBe(390);
  // the bottom buttons share the bar's width
  const largeurs = await Promise.all(['apercu-imprimer', 'apercu-telecharger-pdf', 'apercu-partager'].map(async (id) => (await page.getByTestId(id).boundingBox())?.width ?? 0));
  expect(Math.max(...largeurs) - Math.min(...largeurs)).toBeLessThan(2);
  expect(await violationsGraves(page)).toEqual([]);
  await page.getByTestId('doc-btn-retour').click();
  await expect(viewer).toHaveCount(0);

  // the row's action sheet opens the record sheet in the viewer
  await page.getByRole('button', { name: /^Actions pour / }).first().click();
  await page.getByTestId('action-pdf-ligne-module1').click();
  await expect(viewer).toBeVisible();
  await expect(page.getByTestId('apercu-feuille-a4')).toHaveAttribute('data-orientation', 'portrait');
  await expect(page.getByTestId('apercu-feuille-a4')).toContainText('Information enregistrée');
  await page.getByTestId('fermer-apercu').click();

  // record view: "PDF interne" opens the viewer; Escape closes it and stays on the record
  await page.getByRole('button', { name: /^Actions pour / }).first().click();
  await page.getByRole('button', { name: 'Ouvrir la fiche détaillée' }).click();
  await expect(page.getByTestId('pdf-module1')).toHaveText(/PDF interne/);
  await page.getByTestId('pdf-module1').click();
  await expect(viewer).toBeVisible();
  await page.keyboard.press('Escape');
  await expect(viewer).toHaveCount(0);
  await expect(page.getByTestId('fiche-module1')).toBeVisible();
});

/** Boxes of the elements matched by `selector` that stick out of the window or overlap one another. */
async function horsCadre(page: import('@playwright/test').Page, selector: string): Promise<string[]> {
  return page.evaluate((sel) => {
    const fautes: string[] = [];
    const els = [...document.querySelectorAll<HTMLElement>(sel)].filter((e) => e.offsetParent !== null);
    const boites = els.map((e) => e.getBoundingClientRect());
    els.forEach((e, i) => {
      const b = boites[i];
      const nom = (e.textContent ?? '').trim() || e.dataset.testid || e.tagName;
      if (b.left < 0 || b.right > window.innerWidth) fautes.push(`${nom} : ${Math.round(b.left)}–${Math.round(b.right)} hors de 0–${window.innerWidth}`);
      if (e.scrollWidth > e.clientWidth + 1) fautes.push(`${nom} : texte plus large que le bouton`);
      boites.forEach((a, j) => {
        if (j > i && a.left < b.right - 1 && b.left < a.right - 1 && a.top < b.bottom - 1 && b.top < a.bottom - 1) fautes.push(`${nom} chevauche ${(els[j].textContent ?? '').trim()}`);
      });
    });
    if (els.length === 0) fautes.push(`rien de visible pour ${sel}`);
    return fautes;
  }, selector);
}

test('phone widths: the tools drawer and the viewer buttons stay inside the screen, labels readable', async ({ telephone: page }) => {
  await createOwner(page);
  await loadExamples(page);
  await page.getByTestId('barre-navigation-bas').getByRole('button', { name: /Ventes/ }).click();
  // at 390 px the button sits under the title; at 600 px beside it, on the right
  for (const largeur of [390, 600]) {
    await page.setViewportSize({ width: largeur, height: 844 });
    await page.getByTestId('btn-outils-mobile').click();
    await expect(page.getByTestId('csv-export-module1')).toBeVisible();
    expect({ largeur, fautes: await horsCadre(page, '.mod-outils-tiroir .btn') }).toEqual({ largeur, fautes: [] });
    await page.getByTestId('btn-outils-mobile').click();
  }
  await page.setViewportSize({ width: 390, height: 844 });
  await page.getByTestId('btn-outils-mobile').click();
  await page.getByTestId('apercu-module1').click();
  await expect(page.getByTestId('visualiseur-a4-interne')).toBeVisible();
  expect(await horsCadre(page, '[data-testid="barre-doc-inferieure"] .btn')).toEqual([]);
});

test('phone viewer: the tools on one row, the zoom tools on demand, the sheet at the screen\'s width', async ({ telephone: page }) => {
  await createOwner(page);
  await loadExamples(page);
  await page.getByTestId('barre-navigation-bas').getByRole('button', { name: /Ventes/ }).click();
  await page.getByTestId('btn-outils-mobile').click();
  await page.getByTestId('apercu-module1').click();
  await expect(page.getByTestId('visualiseur-a4-interne')).toBeVisible();
  const barre = page.getByTestId('barre-doc-zoom');
  const rangees = () =>
    barre.evaluate((b) => {
      const visibles = [...b.querySelectorAll<HTMLElement>('button, .doc-zoom-pct, .doc-page-ind')].filter((e) => e.offsetParent && !e.closest('.doc-groupe-zoom'));
      return new Set(visibles.map((e) => Math.round(e.getBoundingClientRect().top + e.getBoundingClientRect().height / 2))).size;
    });
  expect(await rangees()).toBe(1);
  expect(await horsCadre(page, '[data-testid="barre-doc-zoom"] .btn')).toEqual([]);
  // the sheet spans the screen, so the page opens as wide as it can be read
  const cadre = (await page.locator('.doc-cadre').boundingBox())!;
  expect(cadre.width).toBeGreaterThanOrEqual(386);
  expect(cadre.x).toBeGreaterThanOrEqual(-1);
  expect(cadre.x + cadre.width).toBeLessThanOrEqual(391);
  await expect(page.getByTestId('doc-page-ind')).toHaveText(/^Page 1 \/ 1$/);

  await expect(page.getByTestId('doc-zoom-plus')).toBeHidden();
  await page.getByTestId('doc-outils-plus').click();
  await expect(page.getByTestId('doc-outils-plus')).toHaveAttribute('aria-expanded', 'true');
  expect(await horsCadre(page, '#doc-outils-zoom .btn')).toEqual([]);
  const avant = await page.getByTestId('doc-zoom-pct').textContent();
  await page.getByTestId('doc-zoom-plus').click();
  await expect(page.getByTestId('doc-zoom-pct')).not.toHaveText(avant!);
  await expect(page.getByTestId('doc-zoom-fit')).toHaveAttribute('aria-pressed', 'false');
  await page.getByTestId('doc-zoom-fit').click();
  await expect(page.getByTestId('doc-zoom-pct')).toHaveText(avant!);
  await page.getByTestId('doc-outils-plus').click();
  await expect(page.getByTestId('doc-zoom-plus')).toBeHidden();
});
