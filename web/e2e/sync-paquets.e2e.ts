// Synchronisation packages between two device profiles, and the conflict
// dialog, as the owner clicks them on the team screen.
import { writeFile } from 'node:fs/promises';
import { join } from 'node:path';
import type { Page } from '@playwright/test';
import { expect, injecterPont, test } from './fixtures';
import { createOwner, violationsGraves } from './shell-outils';
import { lireBase } from './sync-outils';
import { ouvrirModule } from './workspace-outils';

const messageSync = (a: number, r: number, s: number, c: number) =>
  `Synchronisation : ${a} ajouté(s), ${r} mis à jour, ${s} supprimé(s), ${c} conflit(s) à arbitrer.`;

async function ouvrirEquipe(page: Page): Promise<void> {
  await page.getByTestId('nav-equipe').click();
  await expect(page.getByTestId('ecran-equipe')).toBeVisible();
}

/** Exports a package from the team screen; returns the saved file's path. */
async function exportPackage(page: Page, suppressions = 0): Promise<string> {
  await ouvrirEquipe(page);
  const message = page.getByTestId('message-equipe');
  const avant = (await message.count()) > 0 ? await message.innerText() : '';
  await page.getByTestId('btn-exporter-paquet-sync').click();
  await expect(message).not.toHaveText(avant);
  await expect(message).toContainText(`Paquet de synchronisation exporté (incluant ${suppressions} suppression(s)). Fichier enregistré dans : `);
  const chemin = (await message.innerText()).split('Fichier enregistré dans : ')[1].trim();
  expect(chemin).toMatch(/sync-ond-\d{13}\.json$/);
  return chemin;
}

async function importPackage(page: Page, chemin: string): Promise<void> {
  await ouvrirEquipe(page);
  await page.getByTestId('input-importer-paquet-sync').setInputFiles(chemin);
}

/** Changes a sale's unit price through the record form, as a user would. */
async function changerPrix(page: Page, numeroBon: string, prix: string): Promise<void> {
  await ouvrirModule(page, 'module1');
  await page.getByTestId('liste-module1').locator('tbody tr[data-ligne]').filter({ hasText: numeroBon }).getByTestId('modifier-ligne-module1').click();
  const champ = page.getByTestId('champ-prix_unitaire');
  // focused first: the control swaps its grouped display for the plain number on focus
  await champ.click();
  await champ.fill(prix);
  await page.getByTestId('bouton-enregistrer').click();
  await expect(page.getByTestId('message-info-module')).toContainText('Modifications enregistrées.');
}

async function fiche(page: Page, id: string): Promise<Record<string, unknown>> {
  const { tables } = await lireBase(page);
  return JSON.parse(tables).ventes_piscicoles.find((f: { id: string }) => f.id === id);
}

test('two devices exchange packages; a record edited on both raises a conflict settled in the dialog', async ({ pageHote: a, hote, browser, baseURL, erreurs }) => {
  test.setTimeout(120_000); // two profiles, each with its own owner account and key derivations
  await a.setViewportSize({ width: 1280, height: 900 });
  const contexte = await browser.newContext({ baseURL, viewport: { width: 1280, height: 900 } });
  const b = await contexte.newPage();
  await injecterPont(b, hote);

  await createOwner(a, { identifiant: 'Awa' });
  await a.getByTestId('charger-exemples-accueil').click();
  await expect(a.getByTestId('kpi-total-fiches')).toHaveText('15');
  const initial = await exportPackage(a);

  await createOwner(b, { identifiant: 'Kevin' });
  await importPackage(b, initial);
  await expect(b.getByTestId('message-equipe')).toHaveText(messageSync(15, 0, 0, 0));
  // the same package again changes nothing
  await importPackage(b, initial);
  await expect(b.getByTestId('message-equipe')).toHaveText(messageSync(0, 0, 0, 0));

  // The same two sales edited on both devices.
  await changerPrix(a, 'OND-VT-001', '2900');
  await changerPrix(a, 'OND-VT-002', '3100');
  await changerPrix(b, 'OND-VT-001', '2950');
  await changerPrix(b, 'OND-VT-002', '3150');
  const deA = await exportPackage(a);

  await importPackage(b, deA);
  await expect(b.getByTestId('message-equipe')).toHaveText(messageSync(0, 0, 0, 2));
  const dialogue = b.getByRole('dialog', { name: 'Résolution de conflit de synchronisation' });
  await expect(dialogue).toBeVisible();
  await expect(b.getByTestId('modal-conflits-sync')).toBeVisible();
  await expect(dialogue.getByRole('heading')).toHaveText('Conflit de synchronisation (2 restants)');
  await expect(dialogue).toContainText('Module : Ventes poissons frais');
  await expect(dialogue.locator('.mono')).toHaveText('ex-module1-1');
  await expect(dialogue).toContainText('Conflit paquet local (.json)');
  await expect(dialogue.locator('thead th')).toHaveText(['Champ', 'Ma version locale (v2)', 'Version distante / Maître (v2)']);
  const differentes = dialogue.locator('tbody tr.ligne-differente');
  await expect(differentes.locator('th')).toHaveText(['Prix unitaire', 'Total facture', 'Solde à payer']);
  await expect(differentes.first().locator('td')).toHaveText(['2950', '2900']);
  await expect(dialogue.locator('tbody th', { hasText: /^(id|op_uuid|version_enregistrement|cree_le|modifie_le|est_exemple|est_formation)$/ })).toHaveCount(0);
  await expect(dialogue.locator('tbody th').first()).toHaveText('N° bon récolte');

  expect(await violationsGraves(b)).toEqual([]);

  await b.getByTestId('conflit-garder-local').click();
  await expect(dialogue.getByRole('heading')).toHaveText('Conflit de synchronisation (1 restant)');
  await expect(b.getByTestId('message-equipe')).toHaveText('Conflit résolu sur ex-module1 (version locale conservée).');
  const gardee = await fiche(b, 'ex-module1-1');
  expect(gardee).toMatchObject({ version_enregistrement: 3, prix_unitaire: 2950 });
  expect((await lireBase(b)).journal.at(-1)).toBe('CONFLIT_RESOLU_LOCAL ventes_piscicoles:ex-module1-1 version=3 Kevin');

  // "Reporter" drops the rest.
  await dialogue.getByRole('button', { name: 'Reporter' }).click();
  await expect(dialogue).toHaveCount(0);
  expect(await fiche(b, 'ex-module1-2')).toMatchObject({ version_enregistrement: 2, prix_unitaire: 3150 });

  // Back on A, B's package replaces the settled record; the dropped conflict comes back.
  const deB = await exportPackage(b);
  await importPackage(a, deB);
  await expect(a.getByTestId('message-equipe')).toHaveText(messageSync(0, 1, 0, 1));
  expect(await fiche(a, 'ex-module1-1')).toMatchObject({ version_enregistrement: 3, prix_unitaire: 2950, op_uuid: gardee.op_uuid });
  const dialogueA = a.getByRole('dialog', { name: 'Résolution de conflit de synchronisation' });
  await expect(dialogueA.getByRole('heading')).toHaveText('Conflit de synchronisation (1 restant)');
  await a.getByTestId('conflit-prendre-distant').click();
  await expect(dialogueA).toHaveCount(0);
  await expect(a.getByTestId('message-equipe')).toHaveText('Conflit résolu sur ex-module1 (version distante appliquée).');
  expect(await fiche(a, 'ex-module1-2')).toMatchObject({ version_enregistrement: 3, prix_unitaire: 3150 });

  await contexte.close();
  expect(erreurs.tout()).toEqual([]);
});

test('a deletion travels in the package; an unreadable file changes nothing', async ({ pageHote: a, hote, browser, baseURL }) => {
  test.setTimeout(120_000); // two profiles, each with its own owner account and key derivations
  const contexte = await browser.newContext({ baseURL });
  const b = await contexte.newPage();
  await injecterPont(b, hote);
  await createOwner(a);
  await a.getByTestId('charger-exemples-accueil').click();
  const initial = await exportPackage(a);
  await createOwner(b);
  await importPackage(b, initial);
  await expect(b.getByTestId('message-equipe')).toHaveText(messageSync(15, 0, 0, 0));

  await ouvrirModule(a, 'module1');
  await a.getByTestId('liste-module1').locator('tbody tr[data-ligne]').filter({ hasText: 'OND-VT-003' }).getByRole('button', { name: 'Ouvrir' }).click();
  await a.getByTestId('supprimer-fiche-module1').click();
  await a.getByTestId('confirmer-suppression').click();
  await expect(a.getByTestId('message-info-module')).toContainText('1 élément(s) supprimé(s) définitivement.');
  const avecSuppression = await exportPackage(a, 1);
  await importPackage(b, avecSuppression);
  await expect(b.getByTestId('message-equipe')).toHaveText(messageSync(0, 0, 1, 0));
  await b.getByTestId('nav-accueil').click();
  await expect(b.getByTestId('kpi-total-fiches')).toHaveText('14');

  const avant = await lireBase(b);
  const illisible = join(hote.home, 'illisible.json');
  await writeFile(illisible, '{"tables": {"ventes_piscicoles": [');
  await importPackage(b, illisible);
  await expect(b.getByTestId('message-equipe')).toHaveText('Fichier de synchronisation invalide.');
  expect(await lireBase(b)).toEqual(avant);
  await contexte.close();
});

/** Expects every given element to lie wholly inside the window's width. */
async function dansLaLargeur(page: Page, largeur: number, elements: import('@playwright/test').Locator[]): Promise<void> {
  for (const el of elements) {
    const b = await el.boundingBox();
    expect(b, String(el)).not.toBeNull();
    expect(b!.x).toBeGreaterThanOrEqual(0);
    expect(b!.x + b!.width).toBeLessThanOrEqual(largeur + 0.5);
  }
}

test('phone: the conflict dialog fits 390 and 320 px; each outcome is told', async ({ page }) => {
  test.setTimeout(120_000);
  await page.setViewportSize({ width: 1280, height: 900 });
  await createOwner(page);
  await page.getByTestId('charger-exemples-accueil').click();
  await expect(page.getByTestId('kpi-total-fiches')).toHaveText('15');
  // a package from "another device" holding the same three sales at the same version, other prices
  const tables = JSON.parse((await lireBase(page)).tables);
  tables.ventes_piscicoles = tables.ventes_piscicoles.map((r: Record<string, unknown>) => ({ ...r, prix_unitaire: 3999, observations: 'Pesée refaite au débarcadère de Mossaka' }));
  const paquet = { name: 'sync.json', mimeType: 'application/json', buffer: Buffer.from(JSON.stringify({ version_format: 1, appareil_emetteur: 'autre', genere_le: new Date().toISOString(), tables, tombstones: [] })) };
  await ouvrirEquipe(page);
  const dialogue = page.getByRole('dialog', { name: 'Résolution de conflit de synchronisation' });
  const message = page.getByTestId('message-equipe');

  // the first round settles one conflict (its record moves on to version 3) and puts off the others
  for (const [largeur, n] of [
    [390, 3],
    [320, 2],
  ]) {
    await page.setViewportSize({ width: largeur, height: 844 });
    await page.getByTestId('input-importer-paquet-sync').setInputFiles(paquet);
    await expect(message).toHaveText(messageSync(0, 0, 0, n));
    await expect(dialogue.getByRole('heading')).toHaveText(`Conflit de synchronisation (${n} restants)`);
    await dansLaLargeur(page, largeur, [
      dialogue,
      dialogue.getByRole('button', { name: 'Reporter' }),
      page.getByTestId('conflit-prendre-distant'),
      page.getByTestId('conflit-garder-local'),
      dialogue.getByRole('columnheader', { name: /^Version distante/ }),
      dialogue.getByRole('row', { name: /N° étang\/bassin, poids moyen/ }).getByRole('cell').last(),
    ]);
    await page.screenshot({ path: test.info().outputPath(`conflit-${largeur}.png`) });

    await page.getByTestId('conflit-garder-local').click();
    await expect(dialogue.getByRole('heading')).toHaveText(`Conflit de synchronisation (${n - 1} ${n - 1 > 1 ? 'restants' : 'restant'})`);
    await expect(page.getByTestId('conflit-issue')).toHaveText(/^Conflit résolu sur ex-module1 \(version locale conservée\)\. Conflit suivant :$/);
    await expect(message).toHaveText('Conflit résolu sur ex-module1 (version locale conservée).');
    await dialogue.getByRole('button', { name: 'Reporter' }).click();
    await expect(dialogue).toHaveCount(0);
    await expect(message).toHaveText(`${n - 1} conflit(s) reporté(s) sans choix de version : refaites le même échange pour les arbitrer.`);
  }
});
