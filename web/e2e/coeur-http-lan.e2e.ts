// The front end opened over plain http under a non-loopback name, as a collaborator's
// browser opens it: no secure context, so no crypto.subtle and no
// crypto.randomUUID. Salts, credential hashes, ids and the journal chain must
// still be produced, and agree with Node's own PBKDF2 and SHA-256.
import { createHash, pbkdf2Sync } from 'node:crypto';
import { expect, test } from './fixtures';
import { LAN_HOST, serveUrl } from './host-env';

const PIN = '482913';
const UUID_V4 = /^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/;

// A name that Chromium maps to 127.0.0.1 (launch flag in the config) but that,
// not being a loopback name, gives no secure context — like a LAN address,
// without sending anything off this machine.
const lanUrl = () => serveUrl().replace('127.0.0.1', LAN_HOST);

interface Entree {
  horodatage: string;
  utilisateur: string;
  action: string;
  cible: string;
  details: string;
  hash_precedent: string;
  hash_courant: string;
}

test('owner created, records written and PIN checked without Web Crypto', async ({ page, erreurs }) => {
  test.setTimeout(90_000);
  await page.goto(lanUrl());
  expect(
    await page.evaluate(() => ({
      securise: globalThis.isSecureContext,
      subtle: typeof globalThis.crypto.subtle,
      uuid: typeof (globalThis.crypto as { randomUUID?: unknown }).randomUUID,
    })),
  ).toEqual({ securise: false, subtle: 'undefined', uuid: 'undefined' });

  await expect(page.getByTestId('bouton-creer-proprietaire')).toBeVisible();
  await page.getByTestId('champ-identifiant').fill('Admin');
  await page.getByTestId('champ-pin').fill(PIN);
  await page.getByTestId('bouton-creer-proprietaire').click();
  await expect(page.getByTestId('accueil')).toBeVisible({ timeout: 20_000 });
  await page.getByTestId('charger-exemples-accueil').click();
  await expect(page.getByTestId('kpi-total-fiches')).toHaveText('15');

  const lu = await page.evaluate(async () => {
    const db = await new Promise<IDBDatabase>((ok, ko) => {
      const r = indexedDB.open('veldra_com_veldra_ondivo');
      r.onsuccess = () => ok(r.result);
      r.onerror = () => ko(r.error);
    });
    const tout = (table: string, index?: string) =>
      new Promise<unknown[]>((ok, ko) => {
        const store = db.transaction(table).objectStore(table);
        const r = index ? store.index(index).getAll() : store.getAll();
        r.onsuccess = () => ok(r.result);
        r.onerror = () => ko(r.error);
      });
    const out = { comptes: await tout('comptes'), journal: await tout('journal', 'horodatage') };
    db.close();
    return out;
  });
  const [compte] = lu.comptes as { id: string; sel_hex: string; pin_hash_hex: string }[];
  expect(lu.comptes).toHaveLength(1);
  expect(compte.id).toMatch(UUID_V4);
  expect(compte.sel_hex).toMatch(/^[0-9a-f]{32}$/);
  expect(compte.pin_hash_hex).toBe(pbkdf2Sync(PIN, Buffer.from(compte.sel_hex, 'hex'), 600_000, 32, 'sha256').toString('hex'));

  const journal = lu.journal as Entree[];
  expect(journal.map((e) => e.action)).toEqual(['INITIALISATION', 'GENERATION_EXEMPLES']);
  let precedent = '0'.repeat(64);
  for (const e of journal) {
    expect(e.hash_precedent).toBe(precedent);
    const texte = [e.hash_precedent, e.horodatage, e.utilisateur, e.action, e.cible, e.details].join('|');
    expect(e.hash_courant).toBe(createHash('sha256').update(texte, 'utf8').digest('hex'));
    precedent = e.hash_courant;
  }

  // A new window of the same run: the login screen, checked with the portable PBKDF2.
  await page.evaluate(() => sessionStorage.clear());
  await page.reload();
  await expect(page.getByTestId('ecran-connexion')).toBeVisible();
  await page.getByTestId('login-pin').fill('000000');
  await page.getByTestId('bouton-deverrouiller').click();
  await expect(page.getByText('Code PIN incorrect. Veuillez réessayer.')).toBeVisible({ timeout: 20_000 });
  await page.getByTestId('login-pin').fill(PIN);
  await page.getByTestId('bouton-deverrouiller').click();
  await expect(page.getByTestId('accueil')).toBeVisible({ timeout: 20_000 });
  expect(erreurs.tout()).toEqual([]);
});
