// The front end opened over plain http on a LAN address, as a collaborator's
// browser opens it: no secure context, so no crypto.subtle and no
// crypto.randomUUID. Salts, credential hashes, ids and the journal chain must
// still be produced, and agree with Node's own PBKDF2 and SHA-256.
import { createHash, pbkdf2Sync } from 'node:crypto';
import { createServer, request, type Server } from 'node:http';
import { networkInterfaces } from 'node:os';
import { expect, test } from './fixtures';
import { serveUrl } from './host-env';

const PIN = '482913';
const UUID_V4 = /^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/;

/** First IPv4 address of this machine that is not loopback (Chromium treats 127.x as secure). */
function adresseLan(): string | null {
  for (const liste of Object.values(networkInterfaces())) {
    for (const a of liste ?? []) if (a.family === 'IPv4' && !a.internal) return a.address;
  }
  return null;
}

/** Relays every request to the host's own server, listening on the LAN address. */
async function relais(adresse: string): Promise<{ serveur: Server; url: string }> {
  const cible = new URL(serveUrl());
  const serveur = createServer((req, res) => {
    const amont = request(
      { host: cible.hostname, port: cible.port, path: req.url, method: req.method, headers: { ...req.headers, host: cible.host } },
      (r) => {
        res.writeHead(r.statusCode ?? 502, r.headers);
        r.pipe(res);
      },
    );
    amont.on('error', () => res.writeHead(502).end());
    req.pipe(amont);
  });
  await new Promise<void>((ok) => serveur.listen(0, adresse, ok));
  const port = (serveur.address() as { port: number }).port;
  return { serveur, url: `http://${adresse}:${port}/` };
}

interface Entree {
  horodatage: string;
  utilisateur: string;
  action: string;
  cible: string;
  details: string;
  hash_precedent: string;
  hash_courant: string;
}

const adresse = adresseLan();
let lan: { serveur: Server; url: string } | null = null;

test.beforeAll(async () => {
  if (adresse) lan = await relais(adresse);
});
test.afterAll(async () => {
  await new Promise((ok) => (lan ? lan.serveur.close(ok) : ok(undefined)));
});

test('owner created, records written and PIN checked without Web Crypto', async ({ page, erreurs }) => {
  test.skip(!adresse, 'no non-loopback IPv4 address on this machine');
  test.setTimeout(90_000);
  await page.goto(lan!.url);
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
