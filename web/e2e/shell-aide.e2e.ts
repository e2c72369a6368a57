// Help and About.
import { expect, test } from './fixtures';
import { createOwner } from './shell-outils';

test('help opens on the first steps, shows a module tab and opens the module', async ({ page }) => {
  await page.setViewportSize({ width: 1280, height: 800 });
  await createOwner(page);
  await page.getByTestId('accueil').getByRole('button', { name: 'Guide interactif' }).click();
  const aide = page.getByTestId('ecran-aide');
  await expect(aide.getByRole('heading', { level: 2 })).toHaveText('Aide interactive hors ligne — VELDRA Ondivo');
  const onglets = aide.getByRole('group', { name: "Rubriques de l'aide" }).getByRole('button');
  await expect(onglets).toHaveText(['Prise en main', 'Ventes & Récoltes', 'Étangs & Bassins', 'Aliments & Intrants', 'Mareyeuses & Écloseries', 'Caisse & Résultat']);
  await expect(onglets.first()).toHaveAttribute('aria-pressed', 'true');
  await expect(aide.getByRole('heading', { level: 3 })).toHaveText(['1. Travail 100 % hors ligne et données locales', '2. Sauvegardes chiffrées et sécurité']);
  await expect(aide.getByRole('button', { name: 'Ouvrir la Formation' })).toBeVisible();

  await onglets.nth(1).click();
  await expect(aide.getByRole('heading', { level: 3 })).toHaveText('Module : Ventes poissons frais, fumés, pêches de récolte et règlements');
  await expect(aide).toContainText('Objet géré : Vente piscicole · Document associé : Bon de pesée officiel et facture de récolte piscicole A4.');
  await expect(aide.locator('ol li').nth(1)).toHaveText(
    'Renseignez les champs obligatoires : N° bon récolte, Date pêche / vente, Date enlèvement, Client / Mareyeuse, Espèce & présentation, Unité facturée, Poids (kg) / Qté, Prix unitaire, Montant reçu, Paiement, État vente.',
  );
  await aide.getByRole('button', { name: 'Ouvrir Ventes poissons frais, fumés, pêches de récolte et règlements' }).click();
  await expect(page.getByTestId('module-module1')).toBeVisible();

  // Coming back to help starts again on the first steps.
  await page.getByTestId('nav-aide').click();
  await expect(page.getByTestId('ecran-aide').getByRole('heading', { level: 3 }).first()).toHaveText('1. Travail 100 % hors ligne et données locales');
});

test('About states the application, its version and its publisher', async ({ page }) => {
  await page.setViewportSize({ width: 1280, height: 800 });
  await createOwner(page);
  await page.getByTestId('nav-apropos').click();
  const ecran = page.getByTestId('ecran-apropos');
  await expect(ecran.getByRole('heading')).toHaveText('À propos — VELDRA Ondivo');
  await expect(ecran).toContainText('Version publique 1.0.1');
  await expect(ecran).toContainText(
    'Pilotez hors ligne votre ferme piscicole (tilapias et poissons-chats en étangs de terre ou bassins béton) : ventes et récoltes, suivi étangs/alevins, stocks granulés, mareyeuses et caisse.',
  );
  await expect(ecran).toContainText('Éditeur officiel');
  await expect(ecran).toContainText('POUR VELDRA');
  // Every picture of the card loaded.
  const images = await ecran.locator('img').evaluateAll((els) => els.map((e) => (e as HTMLImageElement).naturalWidth > 0));
  expect(images).toEqual([true, true, true, true]);
});
