// The phone list: three columns, totals footer, row actions and the module bar.
import { expect, test } from './fixtures';
import { createOwner, violationsGraves } from './shell-outils';

test('phone list of module 1 with its totals footer and row actions', async ({ telephone: page }) => {
  await createOwner(page);
  await page.getByTestId('charger-exemples-accueil').click();
  await page.getByTestId('barre-navigation-bas').getByRole('button', { name: /Ventes/ }).click();
  const liste = page.getByTestId('liste-module1');
  await expect(liste).toBeVisible();
  await expect(liste.getByRole('columnheader')).toHaveText(['', 'Réf.', 'Date ▼', 'Total facture', 'Actions']);
  await expect(liste.locator('tbody tr[data-ligne]')).toHaveCount(3);
  const totaux = page.getByTestId('ligne-totaux-module1');
  await expect(totaux).toContainText('Total (3)');
  await expect(totaux).toContainText('538 000 FCFA');
  expect(await violationsGraves(page)).toEqual([]);

  // Sorting by a header tap; the footer follows the search.
  await liste.getByRole('button', { name: 'Total facture' }).click();
  await expect(liste.getByRole('columnheader', { name: 'Total facture ▲' })).toBeVisible();
  await page.getByTestId('recherche-module1').fill('alima');
  await expect(totaux).toContainText('Total (1)');
  await expect(totaux).toContainText('150 000 FCFA');
  await page.getByTestId('recherche-module1').fill('');

  // Tools drawer with the alignment toggle, which shows the full table.
  await page.getByTestId('btn-outils-mobile').click();
  await expect(page.getByTestId('btn-outils-mobile')).toHaveText('Outils ▴');
  await page.getByTestId('alignement-cellules-module1').click();
  await expect(page.getByTestId('barre-alignement-cellules')).toBeVisible();
  await expect(liste.getByRole('columnheader')).toHaveCount(8);
  await page.getByTestId('btn-outils-mobile').click();
  await page.getByTestId('alignement-cellules-module1').click();
  await expect(page.getByTestId('ligne-totaux-module1')).toBeVisible();

  // Row actions, then the record view with its module bar.
  await page.getByRole('button', { name: /^Actions pour / }).first().click();
  const feuille = page.getByRole('dialog');
  await expect(feuille.getByRole('button', { name: 'Modifier l\'enregistrement' })).toBeVisible();
  expect(await violationsGraves(page)).toEqual([]);
  await feuille.getByRole('button', { name: 'Fermer' }).click();
  await expect(feuille).toHaveCount(0);
  await liste.locator('tbody tr[data-ligne="1"] td').nth(2).click();
  await expect(page.getByTestId('fiche-module1')).toBeVisible();
  await expect(page.getByTestId('barre-contextuelle-module')).toContainText('Fiche · Vente piscicole');
  await expect(page.getByTestId('barre-navigation-bas')).toBeHidden();
  expect(await violationsGraves(page)).toEqual([]);
  await page.getByTestId('btn-fermer-vue-module').click();
  await expect(liste).toBeVisible();

  // Deleting from the action sheet asks with the record label as caption.
  await page.getByRole('button', { name: /^Actions pour / }).first().click();
  await page.getByRole('dialog').getByRole('button', { name: 'Supprimer' }).click();
  await expect(page.getByRole('dialog', { name: 'Confirmer la suppression' })).toContainText('OND-VT-00');
  await page.getByTestId('confirmer-suppression').click();
  await expect(page.getByTestId('message-info-module')).toContainText('1 élément(s) supprimé(s) définitivement.');
  await expect(page.getByTestId('ligne-totaux-module1')).toContainText('Total (2)');
});
