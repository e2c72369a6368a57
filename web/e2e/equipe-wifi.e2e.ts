// The team screen on the master device with the real host as the page's native
// bridge: Wi-Fi sharing, a collaborator and its invitation (the QR Code read
// back by zbarimg), a collaborator's write sent over plain HTTP to the running
// server, device and account revocation.
import { execFileSync } from 'node:child_process';
import { pbkdf2Sync, randomBytes, randomUUID } from 'node:crypto';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import type { Page } from '@playwright/test';
import { expect, test } from './fixtures';
import { createOwner, violationsGraves } from './shell-outils';

const hash = (secret: string, sel: string) => pbkdf2Sync(secret, Buffer.from(sel, 'hex'), 600_000, 32, 'sha256').toString('hex');

/** What zbarimg reads in the image the page shows (an SVG data URL). */
function lireQr(src: string): string {
  const prefixe = 'data:image/svg+xml;charset=utf-8,';
  expect(src.startsWith(prefixe)).toBe(true);
  const dir = mkdtempSync(join(tmpdir(), 'veldra-qr-e2e-'));
  try {
    writeFileSync(join(dir, 'qr.svg'), decodeURIComponent(src.slice(prefixe.length)));
    execFileSync('rsvg-convert', ['-w', '400', '-h', '400', '-o', join(dir, 'qr.png'), join(dir, 'qr.svg')]);
    return execFileSync('zbarimg', ['--quiet', '--nodbus', '--raw', '-Sbinary', join(dir, 'qr.png')]).toString('utf8');
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
}

async function ouvrirEquipe(page: Page): Promise<void> {
  await page.getByTestId('nav-equipe').click();
  await expect(page.getByTestId('ecran-equipe')).toBeVisible();
}

/** Reads one record of the owner's database, or null. */
function ficheLocale(page: Page, table: string, id: string): Promise<Record<string, unknown> | null> {
  return page.evaluate(
    ([t, k]) =>
      new Promise((ok, ko) => {
        const r = indexedDB.open('veldra_com_veldra_ondivo');
        r.onerror = () => ko(r.error);
        r.onsuccess = () => {
          const db = r.result;
          const g = db.transaction(t).objectStore(t).get(k);
          g.onsuccess = () => {
            db.close();
            ok((g.result as Record<string, unknown>) ?? null);
          };
          g.onerror = () => ko(g.error);
        };
      }),
    [table, id],
  );
}

test('without a native host the toggle explains and starts nothing', async ({ page }) => {
  await createOwner(page, { identifiant: 'Admin' });
  await ouvrirEquipe(page);
  await page.getByTestId('btn-toggle-wifi').click();
  await expect(page.getByTestId('message-equipe')).toHaveText(
    "Le serveur Wi-Fi local intégré s'exécute nativement sur l'application Windows (.exe) et Android (.apk). En aperçu navigateur, utilisez les paquets de synchronisation (.json) ou lancez l'application installée.",
  );
  await expect(page.getByTestId('badge-serveur-wifi')).toHaveText('Serveur Wi-Fi arrêté');
});

test('sharing on, collaborator invited, a Wi-Fi write reaches the owner, revocations, sharing off', async ({ pageHote: page, erreurs }) => {
  test.setTimeout(180_000);
  await createOwner(page, { identifiant: 'Admin' });
  await ouvrirEquipe(page);
  await expect(page.getByTestId('badge-serveur-wifi')).toHaveText('Serveur Wi-Fi arrêté');

  await page.getByTestId('btn-toggle-wifi').click();
  await expect(page.getByTestId('badge-serveur-wifi')).toHaveText(/^Actif · http:\/\/[0-9.]+:\d+$/);
  const urlBase = (await page.getByTestId('badge-serveur-wifi').textContent())!.replace('Actif · ', '');
  await expect(page.getByTestId('message-equipe')).toHaveText(
    `Partage Wi-Fi local actif sur ${urlBase}. Vos collaborateurs peuvent scanner le QR Code ou ouvrir le lien d'invitation.`,
  );
  await expect(page.getByText('Appareils secondaires connectés (0)')).toBeVisible();
  await expect(page.getByTestId('btn-toggle-wifi')).toHaveText('Arrêter le partage Wi-Fi');

  // A collaborator and the invitation on display.
  await page.getByTestId('collab-nom').fill('Awa Kouassi');
  await page.getByTestId('collab-id').fill(' Awa.K ');
  await page.getByTestId('collab-mdp').fill('bassin1');
  await page.getByTestId('collab-pin').fill('00a4207');
  await expect(page.getByTestId('collab-pin')).toHaveValue('004207');
  await page.getByTestId('collab-role').selectOption('gestionnaire');
  await page.getByTestId('btn-creer-collab').click();
  await expect(page.getByTestId('message-equipe')).toHaveText(/^Collaborateur créé \(premier accès protégé\)\. Invitation \d{6} valable 15 minutes prête\.$/, { timeout: 15_000 });
  const code = (await page.getByTestId('code-invitation-genere').textContent())!;
  const lien = `${urlBase}/rejoindre-equipe?invite=${code}`;
  await expect(page.getByTestId('lien-invitation-genere')).toHaveText(lien);
  await expect(page.getByTestId('collab-nom')).toHaveValue('');
  await expect(page.getByTestId('collab-role')).toHaveValue('gestionnaire');
  const qr = page.getByTestId('qr-invitation-wifi');
  await expect(qr).toHaveAttribute('alt', `QR Code invitation ${code}`);
  expect(await qr.evaluate((img: HTMLImageElement) => [img.width, img.height])).toEqual([176, 176]);
  expect(lireQr((await qr.getAttribute('src'))!)).toBe(lien);
  await expect(page.getByTestId('bloc-invitation')).toContainText('Bonjour *Awa Kouassi*,');
  const ligne = page.locator('tr[data-identifiant="awa.k"]');
  await expect(ligne).toContainText('À personnaliser');
  for (const theme of ['clair', 'sombre']) {
    if (theme === 'sombre') await page.getByTestId('bouton-theme').click();
    await expect(page.locator('html')).toHaveAttribute('data-theme', theme);
    expect(await violationsGraves(page), theme).toEqual([]);
  }

  // The collaborator joins and logs in over plain HTTP (first access: personal PIN and password).
  const api = `http://127.0.0.1:${new URL(urlBase).port}/api/wifi`;
  const post = async (route: string, corps: unknown, jeton?: string) => {
    const r = await fetch(`${api}/${route}`, {
      method: 'POST',
      headers: { 'content-type': 'application/json', ...(jeton ? { authorization: `Bearer ${jeton}` } : {}) },
      body: JSON.stringify(corps),
    });
    return { status: r.status, corps: (await r.json()) as Record<string, unknown> };
  };
  const rejoint = await post('rejoindre', { code, device_label: 'Ordinateur Windows' });
  expect(rejoint.corps).toMatchObject({ ok: true, identifiant: 'awa.k', premier_acces: true });
  const sel = String(rejoint.corps.sel_hex);
  const nouveauSel = randomBytes(16).toString('hex');
  const login = await post('login', {
    identifiant: 'awa.k',
    pin_hash_hex: hash('004207', sel),
    mot_de_passe_hash_hex: hash('bassin1', sel),
    code_invite: code,
    nouveau_sel_hex: nouveauSel,
    nouveau_pin_hash_hex: hash('918273', nouveauSel),
    nouveau_mdp_hash_hex: hash('tilapia9', nouveauSel),
    device_label: 'Ordinateur Windows',
  });
  expect(login.corps.ok).toBe(true);
  const jeton = String(login.corps.token);

  const id = randomUUID();
  const ecrit = await post('mutate', { op_uuid: randomUUID(), type: 'upsert', table: 'ventes_piscicoles', record: { id, nom_client: 'Client du Wi-Fi', quantite: 12 } }, jeton);
  expect(ecrit.corps.ok).toBe(true);
  const depart = Date.now();
  await expect.poll(() => ficheLocale(page, 'ventes_piscicoles', id), { timeout: 3_000, intervals: [100] }).toMatchObject({ nom_client: 'Client du Wi-Fi' });
  expect(Date.now() - depart).toBeLessThanOrEqual(3_000);

  // The first access and the connected device reach the screen.
  await expect(ligne).toContainText('Personnalisé');
  await expect(page.getByText('Appareils secondaires connectés (1)')).toBeVisible();
  const appareil = page.getByRole('row', { name: /Awa Kouassi \(awa\.k\)/ });
  await expect(appareil).toContainText('Gestionnaire');
  await expect(appareil).toContainText('Ordinateur Windows');

  // Device revocation: the row goes, the token is refused.
  await appareil.getByRole('button', { name: 'Révoquer cet appareil' }).click();
  await expect(page.getByTestId('message-equipe')).toHaveText('Appareil « awa.k (Ordinateur Windows) » déconnecté et révoqué immédiatement.');
  await expect(page.getByText('Appareils secondaires connectés (0)')).toBeVisible();
  const refus = await fetch(`${api}/snapshot`, { headers: { authorization: `Bearer ${jeton}` } });
  expect(refus.status).toBe(401);
  expect(await refus.json()).toMatchObject({ erreur: 'Session révoquée par le Propriétaire.' });

  // Account revocation and reactivation.
  await ligne.getByRole('button', { name: 'Révoquer' }).click();
  await expect(page.getByTestId('message-equipe')).toHaveText('Accès de awa.k révoqué immédiatement.');
  await expect(ligne).toContainText('Révoqué');
  // the revocation reaches the server with the next exchange
  await expect.poll(async () => (await fetch(`${api}/salt?identifiant=awa.k`)).status, { timeout: 5_000 }).toBe(403);
  await ligne.getByRole('button', { name: 'Réactiver' }).click();
  await expect(page.getByTestId('message-equipe')).toHaveText('Compte awa.k réactivé.');
  await expect(ligne).toContainText('Actif');
  await expect.poll(async () => (await fetch(`${api}/salt?identifiant=awa.k`)).status, { timeout: 3_000 }).toBe(200);

  // The write is in the owner's list and journal, in the collaborator's name.
  await page.getByTestId('nav-module1').click();
  await expect(page.getByText('Client du Wi-Fi').first()).toBeVisible();
  await page.getByTestId('nav-journal').click();
  await expect(page.getByTestId('ecran-journal').getByRole('row', { name: new RegExp(`awa\\.k CREATION ventes_piscicoles:${id}`) })).toBeVisible();

  // Sharing off.
  await ouvrirEquipe(page);
  await page.getByTestId('btn-toggle-wifi').click();
  await expect(page.getByTestId('message-equipe')).toHaveText('Partage Wi-Fi local arrêté. Aucun appareil secondaire ne peut plus se connecter.');
  await expect(page.getByTestId('badge-serveur-wifi')).toHaveText('Serveur Wi-Fi arrêté');
  expect(erreurs.tout().filter((e) => !e.includes('/api/wifi/'))).toEqual([]);
});
