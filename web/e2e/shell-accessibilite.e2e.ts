// Accessibility of every shell screen, light and dark, desktop and phone.
import type { Page } from '@playwright/test';
import { expect, OPTIONS_TELEPHONE, test } from './fixtures';
import { createOwner, violationsGraves } from './shell-outils';

async function parcourir(page: Page, aller: (cle: string) => Promise<void>): Promise<string[]> {
  const constats: string[] = [];
  const noter = async (ou: string) => {
    for (const v of await violationsGraves(page)) constats.push(`${ou} — ${v}`);
  };
  for (const theme of ['clair', 'sombre']) {
    // The device's and the account's own choice alike.
    await page.evaluate((t) => {
      for (const k of Object.keys(localStorage)) if (k.startsWith('veldra-theme')) localStorage.setItem(k, t);
    }, theme);
    await page.evaluate(() => sessionStorage.removeItem('veldra-session-uid'));
    await page.reload();
    await expect(page.locator('html')).toHaveAttribute('data-theme', theme);
    await noter(`${theme} connexion`);
    await page.getByTestId('login-pin').fill('123456');
    await page.getByTestId('bouton-deverrouiller').click();
    await expect(page.getByTestId('accueil')).toBeVisible();
    await noter(`${theme} accueil`);
    for (const cle of ['journal', 'parametres', 'aide', 'apropos', 'module1']) {
      await aller(cle);
      await noter(`${theme} ${cle}`);
    }
    await aller('aide');
    await page.getByTestId('ecran-aide').getByRole('button', { name: /Ventes & Récoltes/ }).click();
    await noter(`${theme} aide module`);
    await aller('journal');
    await page.getByTestId('btn-verifier-journal').click();
    await expect(page.getByTestId('resultat-journal')).toBeVisible();
    await noter(`${theme} journal vérifié`);
  }
  return constats;
}

test('desktop screens', async ({ page }) => {
  test.setTimeout(240_000);
  await page.setViewportSize({ width: 1280, height: 800 });
  await page.goto('/');
  expect(await violationsGraves(page)).toEqual([]);
  await createOwner(page);
  await page.getByTestId('charger-exemples-accueil').click();
  const constats = await parcourir(page, async (cle) => {
    if (cle === 'parametres') await page.getByTestId('bouton-parametres').click();
    else await page.getByTestId(`nav-${cle}`).click();
  });
  expect(constats).toEqual([]);
});

test.describe('phone', () => {
  test.use({ ...OPTIONS_TELEPHONE });

  test('phone screens and drawers', async ({ page }) => {
    test.setTimeout(240_000);
    await createOwner(page);
    await page.getByTestId('charger-exemples-accueil').click();
    const noms: Record<string, RegExp> = { journal: /^Audit SHA-256$/, parametres: /^Paramètres$/, aide: /^Aide$/, apropos: /^À propos$/ };
    const constats = await parcourir(page, async (cle) => {
      if (await page.getByTestId('btn-accueil-contextuel').isVisible()) await page.getByTestId('btn-accueil-contextuel').tap();
      if (cle === 'module1') return page.getByTestId('barre-navigation-bas').getByRole('button').first().tap();
      await page.getByTestId('btn-nav-plus').tap();
      await page.getByTestId('drawer-plus').getByRole('button', { name: noms[cle] }).tap();
    });
    await page.getByTestId('btn-accueil-contextuel').tap();
    await page.getByTestId('btn-nav-plus').tap();
    for (const v of await violationsGraves(page)) constats.push(`tiroir plus — ${v}`);
    await page.getByTestId('bouton-menu-mobile').tap();
    for (const v of await violationsGraves(page)) constats.push(`tiroir modules — ${v}`);
    expect(constats).toEqual([]);
  });
});
