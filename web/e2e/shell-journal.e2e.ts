// The journal screen: latest entries and the chain check, before and after tampering.
import { expect, test } from './fixtures';
import { createOwner } from './shell-outils';

test('intact chain, then the anomaly index after one entry is changed', async ({ page }) => {
  await page.setViewportSize({ width: 1280, height: 800 });
  await createOwner(page, { identifiant: 'Admin' });
  await page.getByTestId('charger-exemples-accueil').click();
  await expect(page.getByTestId('kpi-total-fiches')).toHaveText('15');
  // Two more entries: examples again (none new), then erased from the settings.
  await page.getByTestId('bouton-parametres').click();
  await page.getByTestId('btn-generer-exemples').click();
  await expect(page.getByTestId('message-parametres')).toContainText('0 exemples créés.');
  await page.getByTestId('btn-effacer-exemples').click();
  await expect(page.getByTestId('message-parametres')).toContainText('15 exemples supprimés (vos fiches réelles sont préservées).');
  await page.getByTestId('message-parametres').getByRole('button', { name: 'Fermer' }).click();
  await expect(page.getByTestId('message-parametres')).toHaveCount(0);

  await page.getByTestId('nav-journal').click();
  const ecran = page.getByTestId('ecran-journal');
  await expect(ecran.getByRole('heading')).toHaveText("Journal d'audit chaîné (SHA-256)");
  await expect(ecran.locator('thead th')).toHaveText(['Horodatage UTC', 'Utilisateur', 'Action', 'Cible', 'Empreinte']);
  const lignes = ecran.locator('tbody tr');
  await expect(lignes).toHaveCount(4);
  // Newest first.
  await expect(lignes.locator('td:nth-child(3)')).toHaveText(['EFFACEMENT_EXEMPLES', 'GENERATION_EXEMPLES', 'GENERATION_EXEMPLES', 'INITIALISATION']);
  await expect(lignes.last().locator('td')).toHaveText([/^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d$/, 'Admin', 'INITIALISATION', 'appareil_maitre', /^[0-9a-f]{12}$/]);
  await expect(page.getByTestId('resultat-journal')).toHaveCount(0);

  await page.getByTestId('btn-verifier-journal').click();
  await expect(page.getByTestId('resultat-journal')).toHaveText('Chaîne SHA-256 intacte (4 entrées).');

  await page.evaluate(async () => {
    const db = await new Promise<IDBDatabase>((ok, ko) => {
      const r = indexedDB.open('veldra_com_veldra_ondivo');
      r.onsuccess = () => ok(r.result);
      r.onerror = () => ko(r.error);
    });
    const tx = db.transaction('journal', 'readwrite');
    const store = tx.objectStore('journal');
    const entrees = await new Promise<Record<string, unknown>[]>((ok) => {
      const r = store.index('horodatage').getAll();
      r.onsuccess = () => ok(r.result);
    });
    store.put({ ...entrees[2], details: 'nb=999' });
    await new Promise((ok) => (tx.oncomplete = ok));
    db.close();
  });
  // The result stays until the next verification.
  await expect(page.getByTestId('resultat-journal')).toHaveText('Chaîne SHA-256 intacte (4 entrées).');
  await page.getByTestId('btn-verifier-journal').click();
  await expect(page.getByTestId('resultat-journal')).toHaveText("Anomalie détectée à l'index 2.");
});

test('a role without the audit right has no way to the journal', async ({ page }) => {
  await page.setViewportSize({ width: 800, height: 1000 });
  await createOwner(page);
  await page.evaluate(async () => {
    const db = await new Promise<IDBDatabase>((ok) => {
      const r = indexedDB.open('veldra_com_veldra_ondivo');
      r.onsuccess = () => ok(r.result);
    });
    const tx = db.transaction('comptes', 'readwrite');
    const store = tx.objectStore('comptes');
    const tous = await new Promise<Record<string, unknown>[]>((ok) => {
      const r = store.getAll();
      r.onsuccess = () => ok(r.result);
    });
    store.put({ ...tous[0], role: 'operateur' });
    await new Promise((ok) => (tx.oncomplete = ok));
    db.close();
  });
  // The session marker still names the account: the reload opens with its new role.
  await page.reload();
  await expect(page.getByTestId('accueil').locator('.ligne-session')).toContainText('(Opérateur)');
  await expect(page.getByTestId('nav-journal')).toHaveCount(0);
  await page.getByTestId('bouton-menu-mobile').click();
  await expect(page.getByTestId('drawer-modules').getByRole('button', { name: 'Journal SHA-256' })).toHaveCount(0);
  await expect(page.getByTestId('drawer-parametres')).toHaveCount(0);
});
