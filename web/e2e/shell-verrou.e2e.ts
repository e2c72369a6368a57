// Locking: by hand, after inactivity, after time in the background; unlocking with the PIN.
import type { Page } from '@playwright/test';
import { expect, test } from './fixtures';
import { ajouterComptes, createOwner, deverrouiller, PIN, violationsGraves } from './shell-outils';

const MIN = 60_000;

async function cacher(page: Page, cache: boolean) {
  await page.evaluate((h) => {
    Object.defineProperty(document, 'hidden', { configurable: true, get: () => h });
    Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => (h ? 'hidden' : 'visible') });
    document.dispatchEvent(new Event('visibilitychange'));
  }, cache);
}

test('manual lock, wrong PIN, then unlock', async ({ page, erreurs }) => {
  await createOwner(page, { identifiant: 'Admin' });
  await page.getByTestId('bouton-verrouiller').hover();
  await expect(page.getByTestId('bouton-verrouiller')).toHaveAttribute('title', 'Verrouiller (Admin)');
  await page.getByTestId('bouton-verrouiller').click();

  const ecran = page.getByTestId('ecran-connexion');
  await expect(ecran).toBeVisible();
  await expect(page.getByTestId('bouton-verrouiller')).toHaveCount(0);
  await expect(ecran.getByText('Session verrouillée manuellement.')).toBeVisible();
  expect(await violationsGraves(page)).toEqual([]);

  const champ = page.getByTestId('login-identifiant');
  await expect(champ).toHaveValue('Admin');
  const pin = page.getByTestId('login-pin');
  const statut = ecran.locator('.statut-pin');
  await expect(statut).toHaveText('Saisissez vos 6 chiffres');
  await pin.pressSequentially('12x3');
  await expect(statut).toHaveText('3 / 6 chiffres saisis');
  await expect(ecran.locator('.point-pin.rempli')).toHaveCount(3);
  await pin.fill('');

  const cas: [string, string, string][] = [
    ['', PIN, 'Sélectionnez ou saisissez votre identifiant.'],
    ['admin', '12345', 'Saisissez votre code PIN personnel à 6 chiffres.'],
    ['inconnu', PIN, 'Identifiant introuvable sur cet appareil.'],
    ['admin', '000000', 'Code PIN incorrect. Veuillez réessayer.'],
  ];
  for (const [ident, code, message] of cas) {
    await champ.fill(ident);
    await pin.fill(code);
    await page.getByTestId('bouton-deverrouiller').click();
    await expect(ecran.getByRole('alert')).toHaveText(message);
  }
  // The wrong PIN emptied the PIN box and kept the account.
  await expect(pin).toHaveValue('');
  await expect(champ).toHaveValue('admin');
  await pin.pressSequentially('1');
  await expect(ecran.getByRole('alert')).toHaveCount(0);

  await pin.fill(PIN);
  await expect(statut).toHaveText('PIN complet — prêt à déverrouiller');
  await page.getByTestId('bouton-deverrouiller').click();
  await expect(page.getByTestId('accueil')).toBeVisible();
  expect(erreurs.tout()).toEqual([]);
});

test('a revoked account is refused; each account unlocks with its own theme', async ({ page }) => {
  await page.setViewportSize({ width: 1280, height: 800 });
  await createOwner(page);
  await ajouterComptes(page, [
    { identifiant: 'gerant', role: 'gestionnaire', pin: '111111', nom: 'Awa Gérante' },
    { identifiant: 'parti', role: 'operateur', pin: '222222', actif: false },
  ]);
  const theme = page.locator('html');
  // The owner picks the dark theme.
  await page.getByTestId('bouton-theme').click();
  await expect(theme).toHaveAttribute('data-theme', 'sombre');
  await page.getByTestId('bouton-verrouiller').click();
  await page.reload();

  const liste = page.getByTestId('login-identifiant');
  // Table order follows the random ids: compare as a set.
  await expect(liste.locator('option')).toHaveCount(2);
  expect((await liste.locator('option').allTextContents()).sort()).toEqual(['Awa Gérante (gerant)', 'proprietaire (proprietaire)']);
  // The revoked account is not offered, and is refused when typed in elsewhere.
  await page.evaluate(() => {
    const s = document.querySelector<HTMLSelectElement>('[data-testid="login-identifiant"]')!;
    s.add(new Option('parti', 'parti'));
  });
  await deverrouiller(page, 'parti', '222222');
  await expect(page.getByRole('alert')).toHaveText('Ce compte a été révoqué par le Propriétaire.');

  // The manager never chose: the device's last theme (dark); then picks light.
  await deverrouiller(page, 'gerant', '111111');
  await expect(page.getByTestId('accueil').locator('.ligne-session')).toContainText('Awa Gérante (Gestionnaire)');
  await expect(theme).toHaveAttribute('data-theme', 'sombre');
  await page.getByTestId('bouton-theme').click();
  await expect(theme).toHaveAttribute('data-theme', 'clair');
  await page.getByTestId('bouton-verrouiller').click();

  await deverrouiller(page, 'proprietaire');
  await expect(theme).toHaveAttribute('data-theme', 'sombre');
  await page.getByTestId('bouton-verrouiller').click();
  await deverrouiller(page, 'gerant', '111111');
  await expect(theme).toHaveAttribute('data-theme', 'clair');
});

test.describe('automatic locks', () => {
  test.beforeEach(async ({ page }) => {
    await page.clock.install();
    await createOwner(page);
  });

  test('15 minutes without a press lock within the next 15 seconds; the wheel does not count', async ({ page }) => {
    await page.getByTestId('nav-aide').click();
    await page.clock.runFor(10 * MIN);
    await page.mouse.move(300, 300);
    await page.mouse.wheel(0, 400);
    await page.clock.runFor(5 * MIN - 1000);
    await expect(page.getByTestId('ecran-aide')).toBeVisible();
    await page.clock.runFor(16_000);
    await expect(page.getByText("Verrouillage automatique après 15 minutes d'inactivité.")).toBeVisible();
    expect(await page.evaluate(() => sessionStorage.getItem('veldra-session-uid'))).toBeNull();
  });

  test('a click keeps the session open', async ({ page }) => {
    await page.clock.runFor(10 * MIN);
    await page.getByTestId('accueil').click();
    await page.keyboard.press('Shift');
    await page.clock.runFor(10 * MIN);
    await expect(page.getByTestId('accueil')).toBeVisible();
    await page.clock.runFor(6 * MIN);
    await expect(page.getByTestId('ecran-connexion')).toBeVisible();
  });

  test('16 minutes in the background lock on return', async ({ page }) => {
    await cacher(page, true);
    // The clock jumps without firing timers, as for a window left minimised.
    await page.clock.setSystemTime(Date.now() + 16 * MIN);
    await cacher(page, false);
    await expect(page.getByText('Verrouillage automatique après 15 minutes en arrière-plan.')).toBeVisible();
  });

  test('10 minutes in the background do not lock, nor add up with the next time', async ({ page }) => {
    const debut = await page.evaluate(() => Date.now());
    await cacher(page, true);
    await page.clock.setSystemTime(debut + 10 * MIN);
    await cacher(page, false);
    await page.getByTestId('accueil').click();
    await cacher(page, true);
    await page.clock.setSystemTime(debut + 20 * MIN);
    await cacher(page, false);
    await expect(page.getByTestId('accueil')).toBeVisible();
    await expect(page.getByTestId('ecran-connexion')).toHaveCount(0);
  });
});

test('the login after a lock sees the accounts as they are now', async ({ page }) => {
  await page.setViewportSize({ width: 1280, height: 800 });
  await createOwner(page);
  // Added while the session runs, as the team screen does: no reload in between.
  await ajouterComptes(page, [{ identifiant: 'gerant', role: 'gestionnaire', pin: '111111', nom: 'Awa Gérante' }]);
  await page.getByTestId('bouton-verrouiller').click();
  await expect(page.getByTestId('login-identifiant').locator('option')).toHaveCount(2);
  await deverrouiller(page, 'gerant', '111111');
  await expect(page.getByTestId('accueil').locator('.ligne-session')).toContainText('Awa Gérante (Gestionnaire)');

  // Revoked during the manager's own session: the next unlock refuses it.
  await page.evaluate(async () => {
    const db = await new Promise<IDBDatabase>((ok, ko) => {
      const r = indexedDB.open('veldra_com_veldra_ondivo');
      r.onsuccess = () => ok(r.result);
      r.onerror = () => ko(r.error);
    });
    const tx = db.transaction('comptes', 'readwrite');
    const store = tx.objectStore('comptes');
    const tous = await new Promise<Record<string, unknown>[]>((ok) => {
      const r = store.getAll();
      r.onsuccess = () => ok(r.result);
    });
    for (const c of tous) if (c.identifiant === 'gerant') store.put({ ...c, actif: false });
    await new Promise((ok) => (tx.oncomplete = ok));
    db.close();
  });
  await page.getByTestId('bouton-verrouiller').click();
  const champ = page.getByTestId('login-identifiant');
  await expect(champ).toHaveJSProperty('tagName', 'INPUT');
  await deverrouiller(page, 'gerant', '111111');
  await expect(page.getByRole('alert')).toHaveText('Ce compte a été révoqué par le Propriétaire.');
  await deverrouiller(page, 'proprietaire', PIN);
  await expect(page.getByTestId('accueil')).toBeVisible();
});
