// Encrypted backup as the owner clicks it: export on one profile, restore on a
// fresh one, with the same records and the same organisation identity.
import { readdir } from 'node:fs/promises';
import { join } from 'node:path';
import type { Page } from '@playwright/test';
import { expect, injecterPont, test } from './fixtures';
import { createOwner, violationsGraves } from './shell-outils';
import { lireBase, nommerOrganisation } from './sync-outils';

const PHRASE = 'Étang nord 2026 !';

async function ouvrirParametres(page: Page): Promise<void> {
  await page.getByTestId('bouton-parametres').click();
  await expect(page.getByTestId('ecran-parametres')).toBeVisible();
}

test('export a backup, then restore it on a fresh profile', async ({ pageHote: page, hote, browser, baseURL, erreurs }) => {
  test.setTimeout(120_000); // two profiles, each with its own owner account and key derivations
  await page.setViewportSize({ width: 1280, height: 900 });
  await createOwner(page, { identifiant: 'Admin' });
  await page.getByTestId('charger-exemples-accueil').click();
  await expect(page.getByTestId('kpi-total-fiches')).toHaveText('15');
  await nommerOrganisation(page, 'Ferme Bel Étang');
  await ouvrirParametres(page);

  await page.getByTestId('btn-exporter-sauvegarde').click();
  const dialogue = page.getByRole('dialog', { name: 'Sauvegarde chiffrée AES-256-GCM' });
  await expect(dialogue).toBeVisible();
  await expect(dialogue.getByRole('heading')).toHaveText('Exporter une sauvegarde chiffrée');
  await expect(dialogue).toContainText('Chiffrement local AES-256-GCM (PBKDF2 600 000 itérations). Conservez soigneusement cette phrase secrète.');
  const phrase = page.getByTestId('input-phrase-sauvegarde');
  await expect(phrase).toHaveAttribute('placeholder', '6 caractères minimum');
  await phrase.fill('court');
  await page.getByTestId('confirmer-sauvegarde').click();
  await expect(dialogue.getByRole('alert')).toHaveText('La phrase secrète doit contenir au moins 6 caractères.');
  expect(await violationsGraves(page)).toEqual([]);
  await phrase.fill(PHRASE);
  await expect(dialogue.getByRole('alert')).toHaveCount(0); // typing clears the error
  await page.getByTestId('confirmer-sauvegarde').click();
  await expect(dialogue).toHaveCount(0, { timeout: 15_000 });

  const dossier = join(hote.documents, 'VELDRA Ondivo');
  const [nom] = (await readdir(dossier)).filter((f) => /^ond-sauvegarde-\d{13}\.veldra\.json$/.test(f));
  expect(nom).toBeTruthy();
  await expect(page.getByTestId('message-parametres')).toContainText(
    `Sauvegarde chiffrée AES-256-GCM créée. Fichier enregistré dans : ${join(dossier, nom)}`,
  );
  const origine = await lireBase(page);

  // A fresh profile: another device with its own owner account and nothing else.
  const contexte = await browser.newContext({ baseURL, viewport: { width: 1280, height: 900 } });
  const neuf = await contexte.newPage();
  await injecterPont(neuf, hote);
  await createOwner(neuf, { identifiant: 'Admin' });
  await expect(neuf.getByTestId('kpi-total-fiches')).toHaveText('0');
  await ouvrirParametres(neuf);
  await neuf.getByTestId('input-restaurer-sauvegarde').setInputFiles(join(dossier, nom));
  const restauration = neuf.getByRole('dialog', { name: 'Sauvegarde chiffrée AES-256-GCM' });
  await expect(restauration.getByRole('heading')).toHaveText('Restaurer une sauvegarde chiffrée');
  await neuf.getByTestId('input-phrase-sauvegarde').fill('une autre phrase');
  await neuf.getByTestId('confirmer-sauvegarde').click();
  await expect(restauration.getByRole('alert')).toHaveText('Phrase secrète incorrecte ou fichier de sauvegarde invalide.', { timeout: 15_000 });
  await neuf.getByTestId('input-phrase-sauvegarde').fill(PHRASE);
  await neuf.getByTestId('confirmer-sauvegarde').click();
  await expect(restauration).toHaveCount(0, { timeout: 15_000 });
  await expect(neuf.getByTestId('message-parametres')).toContainText('Sauvegarde restaurée : 5 module(s), 15 fiche(s).');

  const restauree = await lireBase(neuf);
  expect(restauree.tables).toBe(origine.tables);
  expect(restauree.structure).toEqual(origine.structure);
  expect(restauree.journal.at(-1)).toBe('RESTAURATION_SAUVEGARDE base_locale tables=5;lignes=15 Admin');
  await neuf.getByTestId('nav-accueil').click();
  await expect(neuf.getByTestId('kpi-total-fiches')).toHaveText('15');
  await expect(neuf.getByTestId('accueil').getByRole('heading').first()).toContainText('Ferme Bel Étang');
  await contexte.close();
  expect(erreurs.tout()).toEqual([]);
});

test('phone: the backup dialog dims the whole window, like the other dialogs', async ({ telephone: page }) => {
  await createOwner(page);
  await page.getByRole('button', { name: 'Menu principal' }).click();
  await page.getByTestId('drawer-parametres').click();
  await expect(page.getByTestId('ecran-parametres')).toBeVisible();
  // the settings screen stays within the phone's width
  expect(await page.evaluate(() => document.documentElement.scrollWidth)).toBeLessThanOrEqual(390);
  await page.getByTestId('btn-exporter-sauvegarde').click();
  const dialogue = page.getByRole('dialog', { name: 'Sauvegarde chiffrée AES-256-GCM' });
  await expect(dialogue).toBeVisible();
  const voile = await page.evaluate(() => {
    const v = document.querySelector('.voile')!;
    const r = v.getBoundingClientRect();
    const coins = [
      [2, 2],
      [388, 2],
      [2, 842],
      [388, 842],
    ].map(([x, y]) => document.elementFromPoint(x, y) === v);
    return { boite: [r.x, r.y, r.width, r.height], coins, fond: getComputedStyle(v).backgroundColor, racine: v.parentElement === document.body };
  });
  expect(voile).toEqual({ boite: [0, 0, 390, 844], coins: [true, true, true, true], fond: 'rgba(10, 12, 18, 0.55)', racine: true });
  const boite = await dialogue.boundingBox();
  expect(boite!.x).toBeGreaterThanOrEqual(0);
  expect(boite!.x + boite!.width).toBeLessThanOrEqual(390);
  await dialogue.getByRole('button', { name: 'Annuler' }).click();
  await expect(dialogue).toHaveCount(0);
});
