// Training: practise on fictitious records, take the evaluations, save the certificate and the diploma.
import { execFileSync } from 'node:child_process';
import { existsSync } from 'node:fs';
import { join } from 'node:path';
import type { Locator, Page } from '@playwright/test';
import { expect, test } from './fixtures';
import { createOwner } from './shell-outils';
import { ouvrirModule, remplir, SAISIES } from './workspace-outils';

const MODULES = ['module1', 'module2', 'module3', 'module4', 'module5'];
/** Index of the right option of q1 … q5. */
const BONNES = [0, 1, 1, 0, 1];
const NOM_M1 = 'Ventes poissons frais, fumés, pêches de récolte et règlements';

/** Ticks the answers of the open quiz: the first `justes` right, the others wrong; `n` questions in all. */
async function repondre(page: Page, justes: number, n = 5): Promise<void> {
  const questions = page.getByTestId('quiz-formation').getByRole('group');
  for (let i = 0; i < n; i++) {
    const option = i < justes ? BONNES[i] : (BONNES[i] + 1) % 3;
    await questions.nth(i).getByRole('radio').nth(option).check();
  }
}

async function evaluer(page: Page, moduleId: string, justes: number): Promise<void> {
  await page.getByTestId(`evaluer-${moduleId}`).click();
  await repondre(page, justes);
  await page.getByTestId('soumettre-quiz-formation').click();
  await expect(page.getByTestId('quiz-formation')).toHaveCount(0);
}

// The first PDF of a run loads the generator and its fonts: slow on a busy machine.
const PDF = { timeout: 30_000 };
test.describe.configure({ timeout: 90_000 });

const apprenantDe = (ecran: Locator) => ecran.locator('.formation-progression strong').innerText();

function lirePdf(chemin: string): { texte: string; infos: string } {
  return {
    texte: execFileSync('pdftotext', ['-layout', chemin, '-'], { encoding: 'utf8' }).replace(/\s+/g, ' '),
    infos: execFileSync('pdfinfo', [chemin], { encoding: 'utf8' }),
  };
}

test('a training sale stays out of the registers; module 1 passed after a retake; its certificate saved as a PDF', async ({ pageHote: page, hote, erreurs }) => {
  await page.setViewportSize({ width: 1280, height: 900 });
  await createOwner(page);
  await page.getByTestId('nav-formation').click();
  const ecran = page.getByTestId('ecran-formation');
  await expect(ecran.getByRole('heading', { level: 2 })).toHaveText('Formation officielle — VELDRA Ondivo');
  await expect(ecran).toContainText('Progression : 0 module(s) réussi(s) sur 5 (seuil de réussite : 14/20).');
  const carte = page.getByTestId('formation-module1');
  await expect(carte).toContainText("Exercice guidé sur « Vente piscicole » · Fiches d'entraînement créées : 0 · Note : À évaluer");
  await expect(carte).toContainText('À commencer');
  await expect(page.getByTestId('certificat-module1')).toHaveCount(0);

  // Practise: training on, an empty list, one sale saved.
  await carte.getByRole('button', { name: "S'entraîner en mode formation" }).click();
  const bandeau = page.getByRole('status').filter({ hasText: 'Mode formation — Données fictives isolées' });
  await expect(bandeau).toBeVisible();
  await expect(page.getByText(`Aucun élément enregistré dans ${NOM_M1}.`)).toBeVisible();
  await page.getByTestId('ajouter-module1').click();
  await remplir(page, SAISIES.module1);
  await page.getByTestId('bouton-enregistrer').click();
  await expect(page.getByTestId('message-info-module')).toContainText('Enregistrement créé avec succès.');
  await expect(page.getByTestId('liste-module1').locator('tbody tr[data-ligne]')).toHaveCount(1);

  await page.getByTestId('nav-formation').click();
  await expect(carte).toContainText("Fiches d'entraînement créées : 1");

  // Back to the real registers: the sale is nowhere.
  await bandeau.getByRole('button', { name: 'Revenir au mode opérationnel' }).click();
  await expect(bandeau).toHaveCount(0);
  await ouvrirModule(page, 'module1');
  await expect(page.getByText(`Aucun élément enregistré dans ${NOM_M1}.`)).toBeVisible();
  await page.getByTestId('nav-accueil').click();
  await expect(page.getByTestId('kpi-total-fiches')).toHaveText('0');
  await expect(page.getByTestId('accueil').getByRole('button', { name: NOM_M1 })).toContainText('0');

  // An incomplete quiz stays open; 3 right answers give 12/20.
  await page.getByTestId('nav-formation').click();
  await page.getByTestId('evaluer-module1').click();
  const quiz = page.getByTestId('quiz-formation');
  await expect(quiz.getByRole('heading')).toHaveText(`Évaluation vérifiée — ${NOM_M1} (notée sur 20)`);
  await expect(quiz.getByRole('group').first()).toContainText(`Question 1/5 — Quel objet métier principal gère le module « ${NOM_M1} » ?`);
  await repondre(page, 3, 4);
  await page.getByTestId('soumettre-quiz-formation').click();
  await expect(page.getByTestId('message-formation')).toContainText("Répondez à l'ensemble des 5 questions avant de valider votre évaluation.");
  await expect(quiz).toBeVisible();
  await quiz.getByRole('group').nth(4).getByRole('radio').nth(0).check();
  await page.getByTestId('soumettre-quiz-formation').click();
  await expect(page.getByTestId('message-formation')).toContainText(
    'Note obtenue : 12/20 (3/5). Le seuil requis est de 14/20 — relisez le guide et réessayez.',
  );
  await expect(quiz).toHaveCount(0);
  await expect(carte).toContainText('Note : 12/20');
  await expect(carte).toContainText('À reprendre');

  // 4 right: passed; a later 8/20 does not take it back.
  await evaluer(page, 'module1', 4);
  await expect(page.getByTestId('message-formation')).toContainText(
    `Évaluation réussie pour « ${NOM_M1} » : 16/20 (4/5 bonnes réponses). Certificat officiel débloqué !`,
  );
  await evaluer(page, 'module1', 2);
  await expect(page.getByTestId('message-formation')).toContainText('Note obtenue : 8/20 (2/5).');
  await expect(carte).toContainText('Note : 16/20');
  await expect(carte).toContainText('Réussi');
  await expect(ecran).toContainText('Progression : 1 module(s) réussi(s) sur 5');

  // The certificate: preview, then the PDF in the documents folder.
  const apprenant = await apprenantDe(ecran);
  await page.getByTestId('certificat-module1').click();
  const dialogue = page.getByRole('dialog', { name: 'Titre officiel VELDRA' });
  await expect(dialogue.getByRole('heading')).toHaveText('Certificat de réussite VELDRA');
  await expect(dialogue).toContainText('CERTIFICAT OFFICIEL DE RÉUSSITE DE MODULE');
  await expect(dialogue).toContainText(`VELDRA certifie que ${apprenant} a réussi le module « ${NOM_M1} » de VELDRA Ondivo avec la note vérifiée de 16/20.`);
  const reference = /Réf\. : (CERT-OND-MODULE1-\d{4})/.exec(await dialogue.innerText())?.[1];
  expect(reference).toBeTruthy();
  const images = await dialogue.locator('img').evaluateAll((els) => els.map((e) => (e as HTMLImageElement).naturalWidth > 0));
  expect(images).toEqual([true, true, true]);

  await dialogue.getByTestId('telecharger-titre-pdf').click();
  const chemin = join(hote.documents, 'VELDRA Ondivo', `Certificat-VELDRA-${reference}.pdf`);
  await expect(page.getByTestId('message-formation')).toHaveText(new RegExp(`Fichier enregistré dans : .*Certificat-VELDRA-${reference}\\.pdf`), PDF);
  await expect(dialogue).toHaveCount(0);
  expect(existsSync(chemin)).toBe(true);
  const { texte, infos } = lirePdf(chemin);
  expect(infos).toMatch(/^Pages:\s+1$/m);
  expect(texte).toContain('CERTIFICAT OFFICIEL DE RÉUSSITE DE MODULE');
  expect(texte).toContain(`avec la note vérifiée de 16/20 (seuil requis : 14/20).`);
  expect(texte).toContain(`Réf. ${reference} · Page 1 / 1`);
  expect(erreurs.tout()).toEqual([]);
});

test('all five modules passed: the diploma card opens the diploma and saves it', async ({ pageHote: page, hote }) => {
  await page.setViewportSize({ width: 1280, height: 900 });
  await createOwner(page);
  await page.getByTestId('nav-formation').click();
  for (const id of MODULES.slice(0, 4)) await evaluer(page, id, 5);
  await expect(page.getByTestId('carte-diplome')).toHaveCount(0);
  await evaluer(page, 'module5', 4);

  const carte = page.getByTestId('carte-diplome');
  await expect(carte).toContainText('Diplôme officiel VELDRA de fin de formation acquis');
  await expect(carte).toContainText('Tous les 5 modules ont atteint le seuil de 14/20.');
  await carte.getByRole('button', { name: 'Ouvrir le diplôme officiel VELDRA' }).click();
  const dialogue = page.getByRole('dialog', { name: 'Titre officiel VELDRA' });
  await expect(dialogue.getByRole('heading')).toHaveText('Diplôme officiel VELDRA');
  await expect(dialogue).toContainText('DIPLÔME OFFICIEL VELDRA DE FIN DE FORMATION');
  const reference = /Réf\. : (DIPL-OND-\d{4})/.exec(await dialogue.innerText())?.[1];
  await dialogue.getByTestId('telecharger-titre-pdf').click();
  await expect(page.getByTestId('message-formation')).toContainText(`Diplome-VELDRA-${reference}.pdf`, PDF);
  const { texte } = lirePdf(join(hote.documents, 'VELDRA Ondivo', `Diplome-VELDRA-${reference}.pdf`));
  expect(texte).toContain("l'ensemble des 5 modules de la formation officielle à l'utilisation de l'application métier VELDRA Ondivo (v1.0.1).");
});

test('on a phone: the quiz and the certificate fit the screen, the help leads to training', async ({ telephone: page }) => {
  await createOwner(page);
  await page.getByTestId('accueil').getByRole('button', { name: 'Guide interactif' }).click();
  await page.getByTestId('ecran-aide').getByRole('button', { name: 'Ouvrir la Formation' }).click();
  await expect(page.getByTestId('ecran-formation')).toBeVisible();
  await page.getByTestId('evaluer-module3').tap();
  await expect(page.getByTestId('quiz-formation')).toBeInViewport();
  await repondre(page, 5);
  await page.getByTestId('soumettre-quiz-formation').tap();
  await page.getByTestId('certificat-module3').tap();
  await expect(page.getByRole('dialog', { name: 'Titre officiel VELDRA' })).toBeVisible();
  const deborde = await page.evaluate(() => document.documentElement.scrollWidth > window.innerWidth);
  expect(deborde).toBe(false);
  // a plain browser gets the file as a download
  const [telechargement] = await Promise.all([page.waitForEvent('download', PDF), page.getByTestId('telecharger-titre-pdf').tap()]);
  expect(telechargement.suggestedFilename()).toMatch(/^Certificat-VELDRA-CERT-OND-MODULE3-\d{4}\.pdf$/);
});
