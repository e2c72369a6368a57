// Create, view, edit and delete a record in each module, as the owner.
import { expect, test } from './fixtures';
import { createOwner, violationsGraves } from './shell-outils';
import { MODIFICATIONS, ouvrirModule, remplir, SAISIES } from './workspace-outils';

test('create, view, edit and delete a record in every module', async ({ page, erreurs }) => {
  await page.setViewportSize({ width: 1280, height: 900 });
  await createOwner(page);
  for (const moduleId of ['module1', 'module2', 'module3', 'module4', 'module5']) {
    await ouvrirModule(page, moduleId);
    const message = page.getByTestId('message-info-module');
    await page.getByRole('button', { name: 'Créer le premier élément' }).click();
    await remplir(page, SAISIES[moduleId]);
    await page.getByTestId('bouton-enregistrer').click();
    await expect(message).toContainText('Enregistrement créé avec succès.');
    const liste = page.getByTestId(`liste-${moduleId}`);
    await expect(liste.locator('tbody tr[data-ligne]')).toHaveCount(1);
    await expect(page.getByText('1 élément', { exact: true })).toBeVisible();

    await liste.getByRole('button', { name: 'Ouvrir' }).click();
    const fiche = page.getByTestId(`fiche-${moduleId}`);
    await expect(fiche.getByText('Version 1')).toBeVisible();
    const [cle, nouvelle] = MODIFICATIONS[moduleId];
    await page.getByTestId(`modifier-fiche-${moduleId}`).click();
    await page.getByTestId(`champ-${cle}`).fill(nouvelle);
    await page.getByTestId('bouton-enregistrer').click();
    await expect(message).toContainText('Modifications enregistrées.');

    await liste.getByRole('button', { name: 'Ouvrir' }).click();
    await expect(fiche.getByText('Version 2')).toBeVisible();
    await page.getByTestId(`supprimer-fiche-${moduleId}`).click();
    const dialogue = page.getByRole('dialog', { name: 'Confirmer la suppression' });
    await expect(dialogue).toContainText('Voulez-vous supprimer définitivement cette fiche (');
    await page.getByTestId('confirmer-suppression').click();
    await expect(message).toContainText('1 élément(s) supprimé(s) définitivement.');
    await expect(page.getByRole('button', { name: 'Créer le premier élément' })).toBeVisible();
  }

  // The journal keeps one creation, one modification and one deletion per module.
  await page.getByTestId('nav-journal').click();
  await expect(page.getByText('SUPPRESSION_GROUPEE').first()).toBeVisible();
  expect(erreurs.tout()).toEqual([]);
});

test('values of the edited record show in the list and the computed fields follow', async ({ page }) => {
  await page.setViewportSize({ width: 1280, height: 900 });
  await createOwner(page);
  await ouvrirModule(page, 'module1');
  await page.getByTestId('ajouter-module1').click();
  await remplir(page, SAISIES.module1);
  await expect(page.getByTestId('champ-montant_total')).toHaveValue('100 000 FCFA');
  await expect(page.getByTestId('champ-reste_a_payer')).toHaveValue('40 000 FCFA');
  await page.getByTestId('bouton-enregistrer').click();
  const ligne = page.getByTestId('liste-module1').locator('tbody tr[data-ligne]');
  await expect(ligne).toContainText('100 000 FCFA');
  await expect(ligne).toContainText('40 000 FCFA');
  await page.getByTestId('modifier-ligne-module1').click();
  await page.getByTestId('champ-montant_verse').fill('100000');
  await expect(page.getByTestId('champ-reste_a_payer')).toHaveValue('0 FCFA');
  await page.getByTestId('bouton-enregistrer').click();
  await expect(ligne).toContainText('0 FCFA');
  await expect(page.getByText('Soldes mareyeuses à recouvrer').locator('..')).toContainText('0 FCFA');
});

test('list, form, record view and dialogs pass the accessibility scan', async ({ page }) => {
  test.setTimeout(120_000);
  await page.setViewportSize({ width: 1280, height: 900 });
  await createOwner(page);
  await page.getByTestId('charger-exemples-accueil').click();
  await ouvrirModule(page, 'module1');
  await page.getByRole('checkbox', { name: 'Sélectionner OND-VT-002' }).check();
  await page.getByTestId('alignement-cellules-module1').click();
  expect(await violationsGraves(page)).toEqual([]);
  await page.getByTestId('alignement-cellules-module1').click();
  await page.getByRole('button', { name: 'Supprimer (1)' }).click();
  await expect(page.getByRole('dialog', { name: 'Confirmer la suppression' })).toBeVisible();
  expect(await violationsGraves(page)).toEqual([]);
  await page.getByRole('button', { name: 'Annuler' }).click();

  await page.getByTestId('modifier-ligne-module1').first().click();
  await page.getByTestId('champ-nom_client').fill('');
  await page.getByTestId('bouton-enregistrer').click();
  await expect(page.getByTestId('erreur-nom_client')).toBeVisible();
  await page.getByTestId('calendrier-date_vente').click();
  expect(await violationsGraves(page)).toEqual([]);
  await page.keyboard.press('Escape');
  await page.getByRole('button', { name: 'Retour à la liste' }).click();
  await expect(page.getByTestId('modal-protection-saisie')).toBeVisible();
  expect(await violationsGraves(page)).toEqual([]);
  await page.getByTestId('btn-abandonner-saisie').click();

  await page.getByTestId('liste-module1').getByRole('button', { name: 'Ouvrir' }).first().click();
  await expect(page.getByTestId('fiche-module1')).toBeVisible();
  expect(await violationsGraves(page)).toEqual([]);
});
