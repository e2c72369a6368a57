// The form: field messages, drafts, the two leave dialogs and the calendar.
import { expect, test } from './fixtures';
import { createOwner } from './shell-outils';
import { insererOperations, ouvrirModule, remplir } from './workspace-outils';

test.beforeEach(async ({ page }) => {
  await page.setViewportSize({ width: 1280, height: 900 });
  await createOwner(page);
});

test('required-field and negative-amount messages show under their fields and nothing is written', async ({ page }) => {
  await ouvrirModule(page, 'module5');
  await page.getByTestId('ajouter-module5').click();
  await remplir(page, { montant_entree: '1000', montant_sortie: '5' });
  // a minus sign typed in front of the digits makes the amount negative
  await page.getByTestId('champ-montant_sortie').press('Home');
  await page.getByTestId('champ-montant_sortie').press('-');
  await page.getByTestId('bouton-enregistrer').click();
  await expect(page.getByTestId('erreur-libelle_operation')).toHaveText('Le champ « Motif & bon » est obligatoire.');
  await expect(page.getByTestId('erreur-montant_sortie')).toHaveText('Le champ « Sortie / Charge » ne peut pas être négatif.');
  await expect(page.getByTestId('erreur-montant_entree')).toHaveCount(0);
  await expect(page.getByTestId('message-info-module')).toHaveCount(0);

  await page.getByRole('button', { name: 'Annuler' }).click();
  await page.getByTestId('btn-abandonner-saisie').click();
  await expect(page.getByText('Aucun élément enregistré dans Caisse ferme piscicole, alevins, granulés, digues et bénéfice.')).toBeVisible();
});

test('a new form keeps its draft after leaving the module and reloading, and starts afresh after a save', async ({ page }) => {
  await ouvrirModule(page, 'module4');
  await page.getByTestId('ajouter-module4').click();
  await remplir(page, { nom_complet: 'Écloserie de Djoumouna', zone_marche: 'Djoumouna' });
  await page.getByTestId('nav-accueil').click();
  await expect(page.getByTestId('modal-protection-nav')).toBeVisible();
  await page.getByRole('button', { name: 'Quitter sans enregistrer' }).click();
  await expect(page.getByTestId('accueil')).toBeVisible();

  await page.reload();
  await ouvrirModule(page, 'module4');
  await page.getByTestId('ajouter-module4').click();
  await expect(page.getByTestId('champ-nom_complet')).toHaveValue('Écloserie de Djoumouna');
  await expect(page.getByTestId('champ-zone_marche')).toHaveValue('Djoumouna');
  await expect(page.getByTestId('champ-code_contact')).toHaveValue(/^CLI-OND-\d{4}$/);
  await remplir(page, { telephone: '+242 06 111 22 33' });
  await page.getByTestId('bouton-enregistrer').click();
  await expect(page.getByTestId('message-info-module')).toContainText('Enregistrement créé avec succès.');

  await page.getByTestId('ajouter-module4').click();
  await expect(page.getByTestId('champ-nom_complet')).toHaveValue('');
  await expect(page.getByTestId('champ-statut')).toHaveValue('Acheteur fidèle');
});

test('Back and the side bar ask before leaving a dirty form; Abandonner returns to the same scroll position', async ({ page }) => {
  await page.setViewportSize({ width: 900, height: 700 });
  await insererOperations(page, 80);
  await ouvrirModule(page, 'module5');
  await expect(page.getByTestId('liste-module5').locator('tbody tr[data-ligne]').first()).toBeVisible();
  await page.evaluate(() => window.scrollTo(0, 1200));
  await page.waitForFunction(() => Math.abs(window.scrollY - 1200) < 2);
  const ligne = page.locator('tr[data-ligne="30"]');
  await ligne.getByTestId('modifier-ligne-module5').click();
  await page.getByTestId('champ-libelle_operation').fill('Opération corrigée');

  // Back (header button of tablet widths): the workspace's own dialog
  await page.getByTestId('btn-retour-header').click();
  await expect(page.getByTestId('modal-protection-saisie')).toBeVisible();
  await page.getByTestId('btn-continuer-saisie').click();
  await expect(page.getByTestId('champ-libelle_operation')).toHaveValue('Opération corrigée');

  // the side bar: the shell's dialog
  await page.getByTestId('nav-module2').click();
  await expect(page.getByTestId('modal-protection-nav')).toBeVisible();
  await page.getByRole('button', { name: 'Continuer la saisie' }).click();
  await expect(page.getByTestId('champ-libelle_operation')).toBeVisible();

  await page.getByTestId('btn-retour-header').click();
  await page.getByTestId('btn-abandonner-saisie').click();
  await expect(page.getByTestId('liste-module5')).toBeVisible();
  await page.waitForFunction(() => Math.abs(window.scrollY - 1200) < 2);
  await expect(page.getByText('Opération corrigée')).toHaveCount(0);

  // a clean form leaves without asking; the side bar then changes module
  await page.getByTestId('ajouter-module5').click();
  await page.getByTestId('nav-module2').click();
  await expect(page.getByTestId('module-module2')).toBeVisible();
});

test('the calendar opens on 29/02/2024, closes on Escape and on Back, and picks a day', async ({ page }) => {
  await page.setViewportSize({ width: 900, height: 800 });
  await ouvrirModule(page, 'module5');
  await page.getByTestId('ajouter-module5').click();
  const date = page.getByTestId('champ-date_operation');
  await date.fill('');
  await date.pressSequentially('29022024');
  await expect(date).toHaveValue('29/02/2024');
  await expect(page.getByTestId('erreur-date-date_operation')).toHaveCount(0);

  await page.getByTestId('calendrier-date_operation').click();
  const pop = page.getByTestId('calendrier-popover-date_operation');
  await expect(pop).toBeVisible();
  await expect(pop.getByLabel('Mois')).toHaveValue('2');
  await expect(pop.getByLabel('Année')).toHaveValue('2024');
  await expect(pop.locator('.cal-vide')).toHaveCount(3);
  await expect(pop.locator('.cal-jour')).toHaveCount(29);
  await expect(pop.locator('[aria-current="date"]')).toHaveText('29');
  const box = await pop.boundingBox();
  expect(box!.width).toBeLessThanOrEqual(304);

  await page.keyboard.press('Escape');
  await expect(pop).toHaveCount(0);
  await expect(page.getByTestId('bouton-enregistrer')).toBeVisible();

  await page.getByTestId('calendrier-date_operation').click();
  await page.getByTestId('btn-retour-header').click();
  await expect(pop).toHaveCount(0);
  await expect(page.getByTestId('bouton-enregistrer')).toBeVisible();
  await expect(page.getByTestId('modal-protection-saisie')).toHaveCount(0);

  await page.getByTestId('calendrier-date_operation').click();
  await pop.getByTitle('Reculer de 10 ans').click();
  await expect(pop.getByLabel('Année')).toHaveValue('2014');
  await pop.getByRole('button', { name: '1', exact: true }).click();
  await expect(date).toHaveValue('01/02/2014');
  await expect(pop).toHaveCount(0);

  await date.fill('');
  await date.pressSequentially('32');
  await expect(page.getByTestId('erreur-date-date_operation')).toHaveText('Le jour doit être compris entre 01 et 31.');
  await page.getByTestId('calendrier-date_operation').click();
  await pop.getByRole('button', { name: "Aujourd'hui" }).click();
  await expect(page.getByTestId('erreur-date-date_operation')).toHaveCount(0);
  await expect(date).toHaveValue(/^\d{2}\/\d{2}\/\d{4}$/);
});
