// The settings screen's display card: sliders applied at once and remembered per account.
import { expect, OPTIONS_TELEPHONE, test } from './fixtures';
import { createOwner } from './shell-outils';

test('desktop: the sliders apply at once, are remembered, and reset', async ({ page }) => {
  await page.setViewportSize({ width: 1280, height: 800 });
  await createOwner(page);
  await page.getByTestId('bouton-parametres').click();
  const ecran = page.getByTestId('ecran-parametres');
  await expect(ecran.getByRole('heading', { level: 2, name: 'Affichage des formulaires, sauvegardes chiffrées et exemples' })).toBeVisible();
  const hauteur = page.getByTestId('slider-hauteur-champs');
  const ecart = page.getByTestId('slider-espacement-libelle');
  const apercu = page.getByTestId('apercu-reglages-form');
  await expect(apercu.getByRole('textbox', { name: 'Exemple de libellé' })).toHaveValue('Saisie confortable 16 px — hauteur et espacement appliqués');

  await hauteur.focus();
  for (let i = 0; i < 6; i++) await page.keyboard.press('ArrowRight');
  await ecart.focus();
  await page.keyboard.press('End');
  await expect(ecran.getByText('Hauteur (50 px)')).toBeVisible();
  await expect(ecran.getByText('Écart libellé (16 px)')).toBeVisible();
  const boite = apercu.getByRole('textbox');
  await expect.poll(() => boite.evaluate((el) => el.getBoundingClientRect().height)).toBe(50);

  const uid = await page.evaluate(() => sessionStorage.getItem('veldra-session-uid'));
  const stocke = await page.evaluate((id) => localStorage.getItem(`veldra-form-affichage-${id}`), uid);
  expect(JSON.parse(stocke!)).toEqual({ hauteurChampPx: 50, espacementLibellePx: 16, personnaliseParUtilisateur: false, versionSchema: 2 });

  await page.reload();
  await page.getByTestId('bouton-parametres').click();
  await expect(page.getByText('Hauteur (50 px)')).toBeVisible();
  await page.getByTestId('btn-reset-reglages-form').click();
  await expect(page.getByTestId('btn-reset-reglages-form')).toHaveText('Rétablir les valeurs par défaut');
  await expect(page.getByText('Hauteur (44 px)')).toBeVisible();
  await expect(page.getByText('Écart libellé (8 px)')).toBeVisible();
});

test.describe('phone', () => {
  test.use({ ...OPTIONS_TELEPHONE });

  test('untouched desktop values become the phone defaults; units read dp', async ({ page }) => {
    await page.goto('/');
    await page.evaluate(() =>
      localStorage.setItem('veldra-form-affichage-android', JSON.stringify({ hauteurChampPx: 44, espacementLibellePx: 8, versionSchema: 2 })),
    );
    await createOwner(page);
    await page.getByTestId('btn-nav-plus').tap();
    await page.getByTestId('drawer-plus').getByRole('button', { name: 'Paramètres' }).tap();
    await expect(page.getByTestId('barre-contextuelle-ecran')).toContainText('Paramètres');
    await expect(page.getByRole('navigation', { name: 'Sections des paramètres' }).getByRole('link')).toHaveText(['Identité', 'Visuels A4', 'Orientation', 'Affichage']);
    await expect(page.getByText('Hauteur (40 dp)')).toBeVisible();
    await expect(page.getByText('Écart libellé (2 dp)')).toBeVisible();
    await expect(page.getByTestId('apercu-reglages-form').getByRole('textbox')).toHaveValue('Saisie 40 dp / 2 dp — compacte et confortable');
    await expect(page.getByTestId('btn-reset-reglages-form')).toHaveText('Rétablir par défaut (40 dp / 2 dp)');
    const stocke = await page.evaluate(() => localStorage.getItem('veldra-form-affichage-android'));
    expect(JSON.parse(stocke!)).toMatchObject({ hauteurChampPx: 40, espacementLibellePx: 2 });
  });
});
