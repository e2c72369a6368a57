// Names typed in one piece, far longer than any real one: the team form refuses
// them, and a long name already stored (older data, another device) still
// shows inside its frame on the owner's team screen and on the collaborator's
// own page, phone and desktop.
import { pbkdf2Sync } from 'node:crypto';
import type { Page } from '@playwright/test';
import { expect, OPTIONS_TELEPHONE, test } from './fixtures';
import { compteCollaborateur, connexionDirecte, MDP_PERSO, ouvrirCollaborateur, PIN_PERSO, snapshot, startServer } from './collab-outils';
import { ajouterComptes, createOwner } from './shell-outils';

const NOM_LONG = 'K'.repeat(306);
const TAILLES = [
  ['bureau', { width: 1280, height: 900 }],
  ['téléphone', { width: 390, height: 844 }],
] as const;

/** Resizes and waits until the shell has taken the new width class. */
async function redimensionner(page: Page, nom: string, taille: { width: number; height: number }): Promise<void> {
  await page.setViewportSize(taille);
  await expect(page.locator('.app-racine')).toHaveClass(nom === 'bureau' ? /classe-bureau/ : /classe-telephone/);
}
const hash = (secret: string, sel: string) => pbkdf2Sync(secret, Buffer.from(sel, 'hex'), 600_000, 32, 'sha256').toString('hex');

/**
 * Widths that pass their frame: the page itself, each team table against its frame (on a phone its
 * rows are cards), and every button of the tables inside the frame, so each action can be reached.
 */
function debordements(page: Page): Promise<string[]> {
  return page.evaluate(() => {
    const fautes: string[] = [];
    const largeur = document.documentElement.clientWidth;
    if (document.documentElement.scrollWidth > largeur + 1) fautes.push(`page ${document.documentElement.scrollWidth} px pour ${largeur} px`);
    for (const cadre of document.querySelectorAll<HTMLElement>('.tableau-cadre')) {
      const nom = cadre.getAttribute('aria-label');
      const table = cadre.querySelector('table')!;
      const w = Math.round(table.getBoundingClientRect().width);
      if (w > cadre.clientWidth + 1) fautes.push(`${nom} : TABLE ${w} px pour ${cadre.clientWidth} px`);
      if (cadre.scrollWidth > cadre.clientWidth + 1) fautes.push(`${nom} : défile de côté (${cadre.scrollWidth} px pour ${cadre.clientWidth} px)`);
      const bord = cadre.getBoundingClientRect();
      for (const b of cadre.querySelectorAll<HTMLElement>('button')) {
        const r = b.getBoundingClientRect();
        if (r.left < bord.left - 1 || r.right > bord.right + 1) fautes.push(`${nom} : « ${b.textContent} » hors du cadre`);
      }
    }
    return fautes;
  });
}

test('the team form refuses a 306-letter name; a stored one keeps the team tables in their frames', async ({ pageHote: page, erreurs }) => {
  test.setTimeout(120_000);
  await createOwner(page, { identifiant: 'Admin' });
  await ajouterComptes(page, [{ identifiant: 'kk', role: 'operateur', pin: '222222', nom: NOM_LONG }]);
  await page.getByTestId('nav-equipe').click();

  await page.getByTestId('collab-nom').fill(NOM_LONG);
  await expect(page.getByTestId('collab-nom-longueur')).toHaveText('306 / 60 caractères : 246 de trop');
  await page.getByTestId('collab-id').fill('kk2');
  await page.getByTestId('collab-mdp').fill('bassin1');
  await page.getByTestId('collab-pin').fill('333333');
  await page.getByTestId('btn-creer-collab').click();
  await expect(page.getByTestId('message-equipe')).toHaveText('Le nom complet ne peut pas dépasser 60 caractères (306 saisis) : raccourcissez-le.');
  await expect(page.locator('tr[data-identifiant="kk2"]')).toHaveCount(0);

  // The stored account signs in over Wi-Fi: it shows in both tables.
  await page.getByTestId('btn-toggle-wifi').click();
  await expect(page.getByTestId('badge-serveur-wifi')).toHaveText(/^Actif · http:\/\/[0-9.]+:\d+$/);
  const port = new URL((await page.getByTestId('badge-serveur-wifi').textContent())!.replace('Actif · ', '')).port;
  const api = `http://127.0.0.1:${port}/api/wifi`;
  const sel = String(((await (await fetch(`${api}/salt?identifiant=kk`)).json()) as { sel_hex: string }).sel_hex);
  const login = await fetch(`${api}/login`, {
    method: 'POST',
    headers: { 'content-type': 'application/json' },
    body: JSON.stringify({ identifiant: 'kk', pin_hash_hex: hash('222222', sel), mot_de_passe_hash_hex: '', code_invite: '', device_label: 'Téléphone Android' }),
  });
  expect(((await login.json()) as { ok: boolean }).ok).toBe(true);
  await expect(page.getByText('Appareils secondaires connectés (1)')).toBeVisible({ timeout: 10_000 });

  for (const [nom, taille] of TAILLES) {
    await redimensionner(page, nom, taille);
    await expect(page.locator('tr[data-identifiant="kk"]')).toContainText(NOM_LONG);
    expect(await debordements(page), nom).toEqual([]);
  }
  expect(erreurs.tout().filter((e) => !e.includes('/api/wifi/'))).toEqual([]);
});

test("a collaborator with a long stored name: home card with the connection state, the page within the screen", async ({ hote, browser }) => {
  test.setTimeout(120_000);
  const collab = { ...compteCollaborateur({ premierAcces: false, mdp: MDP_PERSO, pin: PIN_PERSO }), nom_complet: NOM_LONG };
  const { port } = await startServer(hote, snapshot(collab));
  const page = await ouvrirCollaborateur(browser, port, '/', OPTIONS_TELEPHONE);
  await connexionDirecte(page);
  const carte = page.getByTestId('kpi-mode-collaborateur');
  await expect(page.getByTestId('statut-wifi-secondaire')).toContainText(NOM_LONG);

  for (const [nom, taille] of TAILLES) {
    await redimensionner(page, nom, taille);
    await expect(carte).toHaveText('Mode collaborateurWi-Fi synchronisé');
    expect(await debordements(page), nom).toEqual([]);
    if (nom === 'téléphone') {
      const plus = (await page.getByTestId('btn-nav-plus').boundingBox())!;
      expect(plus.x + plus.width).toBeLessThanOrEqual(taille.width);
    }
  }

  await page.context().setOffline(true);
  await page.getByTestId('btn-sync-wifi-maintenant').click();
  await expect(carte).toHaveText('Mode collaborateurHors ligne');
  await page.context().setOffline(false);
  await page.getByTestId('btn-sync-wifi-maintenant').click();
  await expect(carte).toHaveText('Mode collaborateurWi-Fi synchronisé');
  await page.context().close();
});
