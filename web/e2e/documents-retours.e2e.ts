// What the user sees after a document action: the outcome where the user is,
// a "being prepared" state while a PDF is made, one file per double tap, and
// a viewer that does not repeat an older document's outcome.
import type { Page } from '@playwright/test';
import { expect, test } from './fixtures';
import { loadExamples } from './documents-outils';
import { createOwner } from './shell-outils';
import { ouvrirModule } from './workspace-outils';

// creating the owner (PBKDF2) and the first PDF (generator load) take seconds on a busy machine
test.beforeEach(() => test.slow());

/** A desktop bridge that records saved files; while `__retenir` is set a save waits for `__liberer()`. */
async function pontRetenu(page: Page): Promise<void> {
  await page.addInitScript(() => {
    const w = window as unknown as { __sauves: string[]; __retenir: boolean; __liberer: () => void; veldraHote: unknown };
    w.__sauves = [];
    w.__retenir = false;
    let attente: (() => void)[] = [];
    w.__liberer = () => {
      w.__retenir = false;
      attente.forEach((f) => f());
      attente = [];
    };
    w.veldraHote = Object.freeze({
      invoke: async (cmd: string, args: Record<string, unknown> = {}) => {
        if (cmd !== 'enregistrer_fichier_local') throw new Error(`Commande inconnue : ${cmd}`);
        if (w.__retenir) await new Promise<void>((ok) => attente.push(ok));
        w.__sauves.push(String(args.nomFichier));
        return `/docs/${String(args.nomFichier)}`;
      },
    });
  });
}
const sauves = (page: Page) => page.evaluate(() => (window as unknown as { __sauves: string[] }).__sauves);

test('a double click saves one file: CSV, Fiche vierge, Exporter PDF sélection and the record\'s Exporter PDF', async ({ page }) => {
  await pontRetenu(page);
  await page.setViewportSize({ width: 1280, height: 800 });
  await createOwner(page);
  await loadExamples(page);
  await ouvrirModule(page, 'module1');
  const message = page.getByTestId('message-info-module');

  // the first PDF loads the generator: "being prepared" is shown meanwhile
  await page.evaluate(() => ((window as unknown as { __retenir: boolean }).__retenir = true));
  await page.getByTestId('fiche-vierge-module1').click();
  await expect(message).toContainText('Préparation du document…');
  await expect(page.getByTestId('fiche-vierge-module1')).toBeDisabled();
  await page.evaluate(() => (window as unknown as { __liberer: () => void }).__liberer());
  await expect(message).toContainText('fiche-vierge-module1-landscape.pdf');
  await expect(page.getByTestId('fiche-vierge-module1')).toBeEnabled();

  await page.getByRole('checkbox', { name: 'Tout sélectionner' }).check();
  const boutons = [
    page.getByTestId('csv-export-module1'),
    page.getByTestId('fiche-vierge-module1'),
    page.getByRole('button', { name: 'Exporter PDF sélection' }),
  ];
  for (const [i, bouton] of boutons.entries()) {
    await bouton.dblclick();
    await expect(bouton).toBeEnabled();
    expect(await sauves(page)).toHaveLength(i + 2);
  }
  await page.getByTestId('liste-module1').getByRole('button', { name: 'Ouvrir' }).first().click();
  await page.getByTestId('pdf-module1').dblclick();
  await expect(page.getByTestId('pdf-module1')).toBeEnabled();
  expect(await sauves(page)).toHaveLength(5);
  await expect(message).toContainText(`Fichier enregistré dans : /docs/${(await sauves(page))[4]} (Portrait (A4 vertical))`);

  // the viewer opened afterwards does not show that outcome as its own
  await page.getByRole('button', { name: 'Aperçu' }).click();
  const statut = page.getByTestId('visualiseur-a4-interne').locator('.doc-statut');
  await expect(statut).toBeHidden();
  await page.getByTestId('apercu-telecharger-pdf').click();
  await expect(statut).toContainText('Fichier enregistré dans : /docs/');
  expect(await sauves(page)).toHaveLength(6);
});

test('phone: the outcome of Imprimer at the bottom of a long record is in view', async ({ telephone: page }) => {
  await createOwner(page);
  await loadExamples(page);
  await page.getByTestId('barre-navigation-bas').getByRole('button', { name: /Ventes/ }).click();
  await page.getByRole('button', { name: /^Actions pour / }).first().click();
  await page.getByRole('button', { name: 'Ouvrir la fiche détaillée' }).click();
  const imprimer = page.getByTestId('imprimer-module1');
  await imprimer.scrollIntoViewIfNeeded();
  // the record is longer than the screen: its top is out of view down here
  await expect(page.getByTestId('fiche-module1').locator('h3')).not.toBeInViewport();
  await page.evaluate(() => {
    // headless printing returns at once; nothing to wait for
    new MutationObserver(() => {
      const cadre = document.querySelector('iframe');
      if (cadre?.contentWindow) cadre.contentWindow.print = () => {};
    }).observe(document.body, { childList: true });
  });
  await imprimer.click();
  const message = page.getByTestId('message-info-module');
  await expect(message).toContainText("Aperçu d'impression A4 envoyé vers l'imprimante.");
  await expect(message).toBeInViewport();
  // not hidden under the phone bar
  const barre = await page.getByTestId('barre-contextuelle-module').boundingBox();
  const boite = await message.boundingBox();
  expect(boite!.y).toBeGreaterThanOrEqual(barre!.y + barre!.height - 1);
  await expect(imprimer).toBeInViewport();
});
