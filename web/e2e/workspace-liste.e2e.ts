// The list: long lists drawn by window, search, sort and cell alignment.
import type { Page } from '@playwright/test';
import { expect, test } from './fixtures';
import { createOwner } from './shell-outils';
import { colonne, ecrireDirect, enveloppe, insererOperations, ouvrirModule } from './workspace-outils';

test.beforeEach(async ({ page }) => {
  await page.setViewportSize({ width: 1280, height: 900 });
  await createOwner(page);
});

test('a long list draws the rows in view and keeps its full height', async ({ page }) => {
  await insererOperations(page, 2000);
  await ouvrirModule(page, 'module5');
  const lignes = page.getByTestId('liste-module5').locator('tbody tr[data-ligne]');
  await expect(lignes.first()).toBeVisible();
  expect(await lignes.count()).toBeLessThan(200);
  await expect(page.getByText('2000 éléments', { exact: true })).toBeVisible();

  await page.evaluate(() => window.scrollTo(0, document.documentElement.scrollHeight));
  await expect(page.locator('tr[data-ligne="2000"]')).toBeVisible();
  expect(await lignes.count()).toBeLessThan(200);

  // sort by the amount: the largest comes first in descending order
  await page.evaluate(() => window.scrollTo(0, 0));
  const entete = page.getByTestId('liste-module5').getByRole('button', { name: 'Entrée caisse' });
  await entete.click();
  await page.getByTestId('liste-module5').getByRole('button', { name: 'Entrée caisse [A-Z]' }).click();
  await expect(page.locator('tr[data-ligne="1"]')).toContainText('200 000 FCFA');

  await page.getByRole('checkbox', { name: 'Tout sélectionner' }).check();
  await expect(page.getByRole('button', { name: 'Supprimer (2000)' })).toBeVisible();
});

test('search ignores accents and case, numbers sort numerically and dates by day', async ({ page }) => {
  await page.getByTestId('charger-exemples-accueil').click();
  await ouvrirModule(page, 'module1');
  await page.getByTestId('recherche-module1').fill('NGANDA braiserie riviere');
  await expect(page.getByText('0 élément', { exact: true })).toBeVisible();
  await page.getByTestId('recherche-module1').fill('braiserie la riviere');
  await expect(page.getByText('1 élément (exemples)', { exact: true })).toBeVisible();
  await page.getByTestId('recherche-module1').fill('ex-module1-3');
  await expect.poll(() => colonne(page, 'module1', 1)).toEqual(['EXEMPLEOND-VT-003']);
  await page.getByTestId('recherche-module1').fill('');

  await ouvrirModule(page, 'module5');
  await page.getByTestId('liste-module5').getByRole('button', { name: 'Date opération [Z-A]' }).click();
  await expect.poll(() => colonne(page, 'module5', 2)).toEqual(['26/11/2026', '27/11/2026', '28/11/2026']);
  await page.getByTestId('liste-module5').getByRole('button', { name: 'Sortie / Charge' }).click();
  await expect.poll(() => colonne(page, 'module5', 6)).toEqual(['0 FCFA', '48 500 FCFA', '291 000 FCFA']);
});

test('alignment: a header cell alone, then the column; Réinitialiser clears the count', async ({ page }) => {
  await page.getByTestId('charger-exemples-accueil').click();
  await ouvrirModule(page, 'module4');
  const liste = page.getByTestId('liste-module4');
  const outil = page.getByTestId('alignement-cellules-module4');
  await expect(outil).toHaveText('Alignement');

  // double click on a header turns the mode on and selects it, without resorting
  const avant = await colonne(page, 'module4', 2);
  await liste.getByRole('columnheader', { name: 'Statut' }).dblclick();
  await expect(page.getByTestId('barre-alignement-cellules')).toBeVisible();
  await expect(page.getByTestId('align-cible-label')).toHaveText('En-tête · Statut');
  expect(await colonne(page, 'module4', 2)).toEqual(avant);
  await page.getByTestId('align-portee-cellule').click();
  await page.getByTestId('align-h-right').click();
  const entete = liste.getByRole('columnheader', { name: 'Statut' });
  await expect(entete).toHaveCSS('text-align', 'right');
  const cellule = liste.locator('tr[data-ligne="1"] td').nth(6);
  await expect(cellule).toHaveCSS('text-align', 'center');
  await expect(outil).toHaveText('Alignement (1)');

  await page.getByTestId('align-portee-colonne').click();
  await page.getByTestId('align-h-left').click();
  await page.getByTestId('align-pad-confort').click();
  await expect(cellule).toHaveCSS('text-align', 'left');
  await expect(cellule).toHaveCSS('padding-top', '14px');
  await expect(outil).toHaveText('Alignement (2)');

  // stored on the device: still there after leaving and reopening
  await ouvrirModule(page, 'module1');
  await ouvrirModule(page, 'module4');
  await expect(outil).toHaveText('Alignement (2)');
  await outil.click();
  await page.getByTestId('align-reset').click();
  await ouvrirModule(page, 'module1');
  await ouvrirModule(page, 'module4');
  await expect(outil).toHaveText('Alignement');
  await expect(liste.getByRole('columnheader', { name: 'Statut' })).toHaveCSS('text-align', 'center');
});

// Another page of the same farm writes while this one shows a list or the home counts.
const ecrireAilleurs = (page: Page, id: string) =>
  ecrireDirect(page, 'clients_partenaires', [
    { ...enveloppe(id, '2026-12-01T08:00:00.000Z'), nom_complet: `Mama ${id}`, telephone: '+242 06 000 00 00', zone_marche: 'Ouenzé' },
  ]);

test('a write landing while a list or the home screen is open shows without reopening it', async ({ page }) => {
  await ouvrirModule(page, 'module4');
  await expect(page.getByText('0 élément', { exact: true })).toBeVisible();
  await ecrireAilleurs(page, 'a1');
  await expect(page.getByText('1 élément', { exact: true })).toBeVisible();
  await expect(page.getByTestId('liste-module4')).toContainText('Mama a1');

  await page.getByTestId('nav-accueil').click();
  const total = page.getByTestId('kpi-total-fiches');
  await expect(total).toHaveText('1');
  await ecrireAilleurs(page, 'a2');
  await expect(total).toHaveText('2');
});
