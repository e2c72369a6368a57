// Start-up: first-start assistant, home screen, examples, reload within a session.
import { expect, test } from './fixtures';
import { createOwner, PIN, violationsGraves } from './shell-outils';

test('first start to home, then the examples', async ({ page, erreurs }) => {
  await page.goto('/');
  await expect(page.getByText("Initialisation de l'appareil maître")).toBeVisible();
  expect(await violationsGraves(page)).toEqual([]);
  await page.getByTestId('champ-pin').fill(PIN);
  await page.getByTestId('bouton-creer-proprietaire').click();

  const accueil = page.getByTestId('accueil');
  await expect(accueil).toBeVisible({ timeout: 15_000 });
  await expect(accueil.getByRole('heading', { level: 2 })).toHaveText('Tableau de bord — Mon Entreprise');
  await expect(accueil.getByText('République du Congo · FCFA · Session :')).toBeVisible();
  await expect(accueil.locator('.ligne-session')).toHaveText('République du Congo · FCFA · Session : proprietaire (Propriétaire)');
  await expect(page.getByTestId('kpi-total-fiches')).toHaveText('0');
  expect(await violationsGraves(page)).toEqual([]);

  await page.getByTestId('charger-exemples-accueil').click();
  await expect(page.getByTestId('kpi-total-fiches')).toHaveText('15');
  await expect(page.getByTestId('charger-exemples-accueil')).toHaveCount(0);
  // Each quick-access badge shows its module's three examples.
  await expect(accueil.locator('.acces-module .badge')).toHaveText(['3', '3', '3', '3', '3']);
  expect(erreurs.tout()).toEqual([]);
});

test('assistant refusals come in order and the draft survives a reload without the PIN', async ({ page }) => {
  await page.goto('/');
  const erreur = page.getByRole('alert');
  await page.getByTestId('champ-identifiant').fill('   ');
  await page.getByTestId('champ-pin').fill('12345');
  await page.getByTestId('bouton-creer-proprietaire').click();
  await expect(erreur).toHaveText("L'identifiant Propriétaire est obligatoire.");
  await page.getByTestId('champ-identifiant').fill('Admin');
  await page.getByTestId('bouton-creer-proprietaire').click();
  await expect(erreur).toHaveText('Le code PIN doit comporter exactement 6 chiffres.');
  // the message stays with its step
  await page.getByRole('button', { name: 'Configurer ma structure' }).click();
  await expect(page.getByLabel('Nom de votre structure')).toBeVisible();
  await expect(erreur).toHaveCount(0);
  await page.getByRole('button', { name: 'Précédent' }).click();

  await page.getByTestId('champ-pin').fill('');
  await page.getByTestId('champ-pin').pressSequentially('1a2b3c4d5e6f7');
  await expect(page.getByTestId('champ-pin')).toHaveValue('123456');
  await page.getByTestId('champ-pays').selectOption('GA');
  await expect(page.getByTestId('champ-pays').locator('option:checked')).toHaveText('Gabon (+241 — FCFA)');
  await page.getByRole('button', { name: 'Configurer ma structure' }).click();
  await page.getByLabel('Nom de votre structure').fill('Pisciculture du Komo');
  await page.getByLabel('Nom complet du signataire').fill('Awa Ndong');

  const brouillon = await page.evaluate(() => localStorage.getItem('veldra-assistant-draft-v1'));
  expect(brouillon).not.toContain('123456');

  await page.reload();
  await expect(page.getByLabel('Nom de votre structure')).toHaveValue('Pisciculture du Komo');
  await expect(page.getByLabel('Nom complet du signataire')).toHaveValue('Awa Ndong');
  await expect(page.getByLabel('Ville de signature')).toHaveValue('Brazzaville');
  await expect(page.getByLabel('Fonction du signataire')).toHaveValue('Le Directeur');
  // the PIN was not kept: creating from step 2 brings its message back beside the PIN box
  await page.getByTestId('bouton-creer-proprietaire').click();
  await expect(page.getByTestId('champ-pin')).toBeVisible();
  await expect(erreur).toHaveText('Le code PIN doit comporter exactement 6 chiffres.');
  await expect(page.getByTestId('champ-identifiant')).toHaveValue('Admin');
  await expect(page.getByTestId('champ-pin')).toHaveValue('');
  await expect(page.getByTestId('champ-pays')).toHaveValue('GA');

  await page.getByTestId('champ-pin').fill(PIN);
  await page.getByTestId('bouton-creer-proprietaire').click();
  const accueil = page.getByTestId('accueil');
  await expect(accueil.getByRole('heading', { level: 2 })).toHaveText('Tableau de bord — Pisciculture du Komo', { timeout: 15_000 });
  await expect(accueil.locator('.ligne-session')).toHaveText('Gabon · FCFA · Session : Awa Ndong (Propriétaire)');
  expect(await page.evaluate(() => localStorage.getItem('veldra-assistant-draft-v1'))).toBeNull();
});

test('a reload within the session goes straight home; after a lock it asks for the PIN', async ({ page }) => {
  await createOwner(page);
  await page.reload();
  await expect(page.getByTestId('accueil')).toBeVisible();

  await page.getByTestId('bouton-verrouiller').click();
  await expect(page.getByTestId('ecran-connexion')).toBeVisible();
  await page.reload();
  await expect(page.getByTestId('ecran-connexion')).toBeVisible();
  await expect(page.getByText('Saisissez votre code PIN à 6 chiffres pour accéder à vos données locales.')).toBeVisible();
  await expect(page.getByTestId('accueil')).toHaveCount(0);
});
