// What a hurried hand does: a double tap on a write button, the keyboard into a grouped amount.
import type { Page } from '@playwright/test';
import { expect, test } from './fixtures';
import { createOwner } from './shell-outils';
import { lireBase } from './sync-outils';
import { ouvrirModule, remplir, SAISIES } from './workspace-outils';

test.beforeEach(async ({ page }) => {
  await page.setViewportSize({ width: 1280, height: 900 });
  await createOwner(page);
});

async function actions(page: Page): Promise<string[]> {
  return (await lireBase(page)).journal.map((l) => l.split(' ')[0]).filter((a) => ['CREATION', 'MODIFICATION', 'SUPPRESSION_GROUPEE'].includes(a));
}

test('a double click on Enregistrer, Mettre à jour or Confirmer la suppression acts once', async ({ page }) => {
  // A slow phone: the write is still running when the second click lands.
  const cdp = await page.context().newCDPSession(page);
  await cdp.send('Emulation.setCPUThrottlingRate', { rate: 6 });

  await ouvrirModule(page, 'module4');
  await page.getByTestId('ajouter-module4').click();
  await remplir(page, SAISIES.module4);
  await page.getByTestId('bouton-enregistrer').dblclick();
  await expect(page.getByTestId('message-info-module')).toContainText('Enregistrement créé avec succès.');
  await expect(page.getByText('1 élément', { exact: true })).toBeVisible();

  await page.getByTestId('modifier-ligne-module4').first().click();
  await page.getByTestId('champ-zone_marche').fill('Poto-Poto');
  await page.getByTestId('bouton-enregistrer').dblclick();
  await expect(page.getByTestId('message-info-module')).toContainText('Modifications enregistrées.');

  await page.getByRole('checkbox', { name: 'Tout sélectionner' }).check();
  await page.getByRole('button', { name: 'Supprimer (1)' }).click();
  await page.getByTestId('confirmer-suppression').dblclick();
  await expect(page.getByText('0 élément', { exact: true })).toBeVisible();

  await cdp.send('Emulation.setCPUThrottlingRate', { rate: 1 });
  await expect.poll(() => actions(page)).toEqual(['CREATION', 'MODIFICATION', 'SUPPRESSION_GROUPEE']);
});

test('Tab into a grouped amount selects it whole, so typing replaces it', async ({ page }) => {
  await ouvrirModule(page, 'module2');
  await page.getByTestId('ajouter-module2').click();
  await remplir(page, { cout_revient: '1650', prix_unitaire: '2500' });
  await page.getByTestId('champ-designation').click();
  await expect(page.getByTestId('champ-prix_unitaire')).toHaveValue('2 500');

  await page.getByTestId('champ-cout_revient').focus();
  await page.keyboard.press('Tab');
  await expect(page.getByTestId('champ-prix_unitaire')).toHaveValue('2500');
  await page.keyboard.type('3000');
  await expect(page.getByTestId('champ-prix_unitaire')).toHaveValue('3000');
  await page.keyboard.press('Tab');
  await expect(page.getByTestId('champ-prix_unitaire')).toHaveValue('3 000');
  await expect(page.getByTestId('champ-marge_cycle')).toHaveValue(/^1\s350 FCFA$/);
});
