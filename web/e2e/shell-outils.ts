// Shared steps of the shell's browser tests.
import AxeBuilder from '@axe-core/playwright';
import { expect, type Page } from '@playwright/test';

export const PIN = '123456';

/** First start: the assistant creates the owner; ends on the home screen. */
export async function createOwner(page: Page, o: { identifiant?: string; pin?: string } = {}): Promise<void> {
  await page.goto('/');
  await expect(page.getByTestId('bouton-creer-proprietaire')).toBeVisible();
  if (o.identifiant !== undefined) await page.getByTestId('champ-identifiant').fill(o.identifiant);
  await page.getByTestId('champ-pin').fill(o.pin ?? PIN);
  await page.getByTestId('bouton-creer-proprietaire').click();
  await expect(page.getByTestId('accueil')).toBeVisible({ timeout: 15_000 });
}

/** Unlocks from the login screen with an account (free text or list) and a PIN. */
export async function deverrouiller(page: Page, identifiant: string | null, pin = PIN): Promise<void> {
  const champ = page.getByTestId('login-identifiant');
  if (identifiant !== null) {
    const liste = await champ.evaluate((el) => el.tagName === 'SELECT');
    if (liste) await champ.selectOption(identifiant);
    else await champ.fill(identifiant);
  }
  await page.getByTestId('login-pin').fill(pin);
  await page.getByTestId('bouton-deverrouiller').click();
}

/** Serious and critical accessibility violations of what the page shows now. */
export async function violationsGraves(page: Page): Promise<string[]> {
  const r = await new AxeBuilder({ page }).analyze();
  return r.violations
    .filter((v) => v.impact === 'serious' || v.impact === 'critical')
    .map((v) => `${v.id}: ${v.nodes.map((n) => n.target.join(' ')).join(', ')}`);
}

/**
 * Adds accounts straight into the device's database, as the team screen would,
 * with their PIN hashed by the page's own credential code path (Web Crypto).
 */
export async function ajouterComptes(page: Page, comptes: { identifiant: string; role: string; pin: string; actif?: boolean; nom?: string }[]): Promise<void> {
  await page.evaluate(async (liste) => {
    const iterations = 600_000;
    const hex = (b: ArrayBuffer | Uint8Array) => [...new Uint8Array(b)].map((x) => x.toString(16).padStart(2, '0')).join('');
    const ouvrir = () =>
      new Promise<IDBDatabase>((ok, ko) => {
        const r = indexedDB.open('veldra_com_veldra_ondivo');
        r.onsuccess = () => ok(r.result);
        r.onerror = () => ko(r.error);
      });
    const db = await ouvrir();
    for (const c of liste) {
      const sel = crypto.getRandomValues(new Uint8Array(16));
      const cle = await crypto.subtle.importKey('raw', new TextEncoder().encode(c.pin), 'PBKDF2', false, ['deriveBits']);
      const bits = await crypto.subtle.deriveBits({ name: 'PBKDF2', hash: 'SHA-256', salt: sel, iterations }, cle, 256);
      const compte = {
        id: crypto.randomUUID(),
        identifiant: c.identifiant,
        nom_affiche: c.identifiant,
        nom_complet: c.nom ?? c.identifiant,
        role: c.role,
        sel_hex: hex(sel),
        pin_hash_hex: hex(bits),
        actif: c.actif ?? true,
        premier_acces: false,
        cree_le: new Date().toISOString(),
      };
      await new Promise<void>((ok, ko) => {
        const tx = db.transaction('comptes', 'readwrite');
        tx.objectStore('comptes').put(compte);
        tx.oncomplete = () => ok();
        tx.onerror = () => ko(tx.error);
      });
    }
    db.close();
  }, comptes);
}
