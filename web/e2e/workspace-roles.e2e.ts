// What a reader and an operator may do in the workspace.
import { expect, test } from './fixtures';
import { ajouterComptes, createOwner, deverrouiller } from './shell-outils';
import { ouvrirModule, remplir } from './workspace-outils';

test('a reader and an operator see the workspace within their role', async ({ page, erreurs }) => {
  test.setTimeout(60_000);
  await page.setViewportSize({ width: 1280, height: 900 });
  await createOwner(page);
  await page.getByTestId('charger-exemples-accueil').click();
  await expect(page.getByTestId('kpi-total-fiches')).toHaveText('15');
  await ajouterComptes(page, [
    { identifiant: 'visiteur', role: 'lecteur', pin: '333333' },
    { identifiant: 'ouvrier', role: 'operateur', pin: '222222' },
  ]);

  // Reader: lists and record views only.
  await page.getByTestId('bouton-verrouiller').click();
  await page.reload();
  await deverrouiller(page, 'visiteur', '333333');
  await ouvrirModule(page, 'module3');
  await expect(page.getByText('3 éléments (exemples) · Lecture seule')).toBeVisible();
  const liste = page.getByTestId('liste-module3');
  await expect(liste.locator('tbody tr[data-ligne]')).toHaveCount(3);
  await expect(page.getByTestId('ajouter-module3')).toHaveCount(0);
  await expect(page.getByTestId('modifier-ligne-module3')).toHaveCount(0);
  await page.getByRole('checkbox', { name: 'Tout sélectionner' }).check();
  await expect(page.getByRole('button', { name: /^Supprimer/ })).toHaveCount(0);
  await page.getByTestId('recherche-module3').fill('chaux');
  await expect(liste.locator('tbody tr[data-ligne]')).toHaveCount(1);
  await liste.getByRole('button', { name: 'Ouvrir' }).click();
  await expect(page.getByTestId('fiche-module3')).toContainText('Chaux vive agricole');
  await expect(page.getByTestId('modifier-fiche-module3')).toHaveCount(0);
  await expect(page.getByTestId('supprimer-fiche-module3')).toHaveCount(0);

  // Operator: creates and edits, never deletes.
  await page.getByTestId('bouton-verrouiller').click();
  await page.reload();
  await deverrouiller(page, 'ouvrier', '222222');
  await ouvrirModule(page, 'module4');
  await expect(page.getByText('3 éléments (exemples)', { exact: true })).toBeVisible();
  await page.getByTestId('liste-module4').getByRole('checkbox', { name: /^Sélectionner / }).first().check();
  await expect(page.getByRole('button', { name: /^Supprimer/ })).toHaveCount(0);
  await page.getByTestId('ajouter-module4').click();
  await remplir(page, { nom_complet: 'Braiserie du Port', telephone: '+242 05 444 33 22', zone_marche: 'Mpila' });
  await page.getByTestId('bouton-enregistrer').click();
  await expect(page.getByTestId('message-info-module')).toContainText('Enregistrement créé avec succès.');
  // One real record: the indicators stop counting the examples.
  await expect(page.getByText('4 éléments', { exact: true })).toBeVisible();
  await expect(page.locator('.mod-indicateur').filter({ hasText: 'Total carnet piscicole' }).locator('.mod-indicateur-valeur')).toHaveText('1');
  await page.getByTestId('liste-module4').getByRole('row', { name: /Braiserie du Port/ }).getByRole('button', { name: 'Ouvrir' }).click();
  await expect(page.getByTestId('modifier-fiche-module4')).toBeVisible();
  await expect(page.getByTestId('supprimer-fiche-module4')).toHaveCount(0);
  expect(erreurs.tout()).toEqual([]);
});
