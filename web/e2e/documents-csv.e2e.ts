// CSV export → import round trip through the real host, and WhatsApp sharing.
import { execFileSync } from 'node:child_process';
import { readFile, writeFile } from 'node:fs/promises';
import { join } from 'node:path';
import { expect, test } from './fixtures';
import { appels, pontEnregistreur, loadExamples } from './documents-outils';
import { createOwner } from './shell-outils';
import { ouvrirModule, remplir, SAISIES } from './workspace-outils';

// creating the owner (PBKDF2) and the first PDF (generator load) take seconds on a busy machine
test.beforeEach(() => test.slow());

const OBSERVATION = 'Bassin B2 ; glace "pilée"\nseconde ligne';

test('CSV export then import gives back a record whose observation holds ";" and a line break', async ({ pageHote: page, hote, erreurs }) => {
  await page.setViewportSize({ width: 1280, height: 900 });
  await createOwner(page);
  await ouvrirModule(page, 'module1');
  await page.getByRole('button', { name: 'Créer le premier élément' }).click();
  await remplir(page, { ...SAISIES.module1, nom_client: '=HYPERLINK("x")' });
  await page.getByTestId('champ-observations').fill(OBSERVATION);
  await page.getByTestId('bouton-enregistrer').click();
  const message = page.getByTestId('message-info-module');
  await expect(message).toContainText('Enregistrement créé avec succès.');

  await page.getByTestId('csv-export-module1').click();
  await expect(message).toContainText('1 ligne(s) CSV exportée(s). Fichier enregistré dans : ');
  const texte = (await message.locator('span').textContent()) ?? '';
  const chemin = texte.slice(texte.indexOf('Fichier enregistré dans : ') + 'Fichier enregistré dans : '.length);
  expect(chemin.startsWith(join(hote.documents, 'VELDRA Ondivo', 'module1-'))).toBe(true);
  expect(chemin).toMatch(/module1-\d\d-\d\d-\d{4}\.csv$/);

  // an independent reader sees the same values, the formula kept inert
  const octets = await readFile(chemin);
  expect([...octets.subarray(0, 3)]).toEqual([0xef, 0xbb, 0xbf]);
  const lu = JSON.parse(
    execFileSync('python3', ['-c', "import csv,json,sys; print(json.dumps(list(csv.reader(open(sys.argv[1], encoding='utf-8-sig', newline=''), delimiter=';'))))", chemin], {
      encoding: 'utf8',
    }),
  ) as string[][];
  expect(lu).toHaveLength(2);
  expect(lu[1][13]).toBe(OBSERVATION);
  expect(lu[1][3]).toBe('\'=HYPERLINK("x")');

  await page.getByTestId('csv-import-module1').setInputFiles(chemin);
  await expect(message).toContainText('1 ligne(s) importée(s) depuis le fichier CSV.');
  const lignes = page.getByTestId('liste-module1').locator('tbody tr[data-ligne]');
  await expect(lignes).toHaveCount(2);
  await page.getByTestId('liste-module1').getByRole('button', { name: 'Ouvrir' }).first().click();
  const fiche = page.getByTestId('fiche-module1');
  await expect(fiche.locator('dd').last()).toHaveText(OBSERVATION);
  await expect(fiche).toContainText('=HYPERLINK("x")');
  expect(erreurs.tout()).toEqual([]);
});

test('an unreadable file and a header-only file get their messages; nothing is imported', async ({ page }) => {
  await page.setViewportSize({ width: 1280, height: 900 });
  await createOwner(page);
  await ouvrirModule(page, 'module1');
  const message = page.getByTestId('message-info-module');
  const entree = page.getByTestId('csv-import-module1');
  await entree.setInputFiles({ name: 'ventes.csv', mimeType: 'text/csv', buffer: Buffer.from([0x6e, 0x6f, 0x6d, 0x0a, 0xc9, 0x74, 0x61, 0x6e, 0x67, 0x0a]) });
  await expect(message).toContainText("Impossible de lire ce fichier CSV. Vérifiez l'encodage UTF-8 et les colonnes.");
  await entree.setInputFiles({ name: 'ventes.csv', mimeType: 'text/csv', buffer: Buffer.from('numero_bon;quantite\r\n') });
  await expect(message).toContainText('Le fichier CSV ne contient aucune donnée à importer.');
  await expect(page.getByRole('button', { name: 'Créer le premier élément' })).toBeVisible();
});

test('a large file shows its progress and every row gets its journal entry', async ({ page }, info) => {
  await page.setViewportSize({ width: 1280, height: 900 });
  await createOwner(page);
  await ouvrirModule(page, 'module1');
  const lignes = ['numero_bon;quantite;prix_unitaire', ...Array.from({ length: 3000 }, (_, i) => `B-${i};${i % 50};2500`)];
  const fichier = info.outputPath('ventes.csv');
  await writeFile(fichier, lignes.join('\r\n'));
  await page.getByTestId('csv-import-module1').setInputFiles(fichier);
  await expect(page.getByTestId('message-info-module')).toContainText('3000 ligne(s) importée(s) depuis le fichier CSV.', { timeout: 60_000 });
  await expect(page.getByText('3000 éléments', { exact: true })).toBeVisible();
  await page.getByTestId('nav-journal').click();
  await expect(page.getByText('CREATION').first()).toBeVisible();
});

test('an import cut by a reload is told, once, on the next visit of the module', async ({ page }, info) => {
  await page.setViewportSize({ width: 1280, height: 900 });
  await createOwner(page);
  await ouvrirModule(page, 'module1');
  const lignes = ['numero_bon;quantite;prix_unitaire', ...Array.from({ length: 20_000 }, (_, i) => `B-${i};${i % 50};2500`)];
  const fichier = info.outputPath('ventes.csv');
  await writeFile(fichier, lignes.join('\r\n'));
  await page.getByTestId('csv-import-module1').setInputFiles(fichier);
  // some batches are saved, the file is far from done
  await page.waitForFunction(() => {
    const m = JSON.parse(localStorage.getItem('veldra-import-csv-module1') ?? 'null') as { enregistrees?: number } | null;
    return (m?.enregistrees ?? 0) > 0;
  });
  await page.reload();
  await page.getByTestId('nav-accueil').click();
  await ouvrirModule(page, 'module1');
  const message = page.getByTestId('message-info-module');
  await expect(message).toContainText(/Import interrompu : [\d ]+ lignes sur 20 000 de « ventes\.csv » ont été enregistrées\./);
  await page.getByTestId('nav-accueil').click();
  await ouvrirModule(page, 'module1');
  await expect(page.getByText('Import interrompu')).toHaveCount(0);
});

test('WhatsApp: the host opens the exact click-to-chat link of the record summary', async ({ page }) => {
  await pontEnregistreur(page);
  await page.setViewportSize({ width: 1280, height: 900 });
  await createOwner(page);
  await loadExamples(page);
  await ouvrirModule(page, 'module1');
  await page.getByTestId('recherche-module1').fill('OND-VT-001');
  await page.getByTestId('liste-module1').getByRole('button', { name: 'Ouvrir' }).click();
  await page.getByRole('button', { name: 'WhatsApp' }).click();
  await expect(page.getByTestId('message-info-module')).toContainText('WhatsApp ouvert avec le récapitulatif de la fiche.');
  const ouverts = (await appels(page)).filter((a) => a.cmd === 'ouvrir_url_externe');
  expect(ouverts).toHaveLength(1);
  const url = String(ouverts[0].args.url);
  const texte = [
    '*Mon Entreprise — Vente piscicole*',
    '- N° bon récolte : OND-VT-001',
    '- Date pêche / vente : 28/11/2026',
    '- Date enlèvement : 28/11/2026',
    '- Client / Mareyeuse : Maman Solange — Mareyeuse Marché Poto-Poto',
    '- Espèce & présentation : Poisson-chat / Silure vif',
    '- Unité facturée : Au kilogramme (kg)',
    '- Poids (kg) / Qté : 85',
    '- Prix unitaire : 2 800 FCFA',
    '- Total facture : 238 000 FCFA',
    '- Montant reçu : 238 000 FCFA',
    '- Solde à payer : 0 FCFA',
    '- Paiement : Espèces',
    '- État vente : Pesé & Payé comptant',
    '- N° étang/bassin, poids moyen (g) & glace : Vidange partielle Bassin Béton B2 ; silures Clarias poids moyen 680 g livrés vifs en fûts aérés, payés comptant.',
  ].join('\n');
  expect(url).toBe(`https://wa.me/?text=${encodeURIComponent(texte)}`);
});
