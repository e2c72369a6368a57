// Layout as a new user meets it: nothing that identifies a row or states an amount is cut or pushed out of sight.
import type { Locator, Page } from '@playwright/test';
import { expect, test } from './fixtures';
import { createOwner } from './shell-outils';
import { insererVentes } from './documents-outils';
import { insererOperations, ouvrirModule, remplir } from './workspace-outils';

const MODULES = ['module1', 'module2', 'module3', 'module4', 'module5'];

/** Elements among `cells` whose text does not fit their box. */
async function coupes(cells: Locator): Promise<string[]> {
  return cells.evaluateAll((els) => els.filter((e) => e.scrollWidth > e.clientWidth + 1).map((e) => e.textContent ?? ''));
}

/** References among `refs` whose last letter is outside their box (the distinctive end must show). */
async function finsCachees(refs: Locator): Promise<string[]> {
  return refs.evaluateAll((els) =>
    els
      .filter((e) => {
        const texte = e.firstChild?.firstChild;
        if (!texte || !texte.textContent) return true;
        const r = document.createRange();
        r.setStart(texte, texte.textContent.length - 1);
        r.setEnd(texte, texte.textContent.length);
        const derniere = r.getBoundingClientRect();
        const bord = e.getBoundingClientRect();
        return derniere.right > bord.right + 1 || derniere.left < bord.left - 1;
      })
      .map((e) => e.textContent ?? ''),
  );
}

async function largeurPage(page: Page): Promise<number> {
  return page.evaluate(() => document.documentElement.scrollWidth);
}

test('desktop 1280: the full table fits its frame, amounts whole, cut texts whole on hover; the side bar shows full names', async ({ page }) => {
  await page.setViewportSize({ width: 1280, height: 800 });
  await createOwner(page);
  await page.getByTestId('charger-exemples-accueil').click();
  for (const m of MODULES) {
    await ouvrirModule(page, m);
    const liste = page.getByTestId(`liste-${m}`);
    await expect(liste.locator('tbody tr[data-ligne]')).toHaveCount(3);
    const cadre = (await liste.locator('xpath=..').boundingBox())!;
    const actions = (await liste.getByRole('columnheader', { name: 'Actions' }).boundingBox())!;
    expect(actions.x + actions.width, m).toBeLessThanOrEqual(cadre.x + cadre.width + 1);
    const montants = liste.locator('tbody td').filter({ hasText: /FCFA$/ });
    if (m !== 'module4') expect(await montants.count(), m).toBeGreaterThan(0);
    expect(await coupes(montants), m).toEqual([]);
    // whatever is cut carries its whole text as a tooltip
    const sansBulle = await liste.locator('tbody td:not(.mod-col-case):not(.mod-col-actions)').evaluateAll((els) =>
      els.filter((e) => e.scrollWidth > e.clientWidth + 1 && !e.getAttribute('title')).map((e) => e.textContent),
    );
    expect(sansBulle, m).toEqual([]);
    const libelle = page.getByTestId(`nav-${m}`).locator('span').last();
    expect(await libelle.evaluate((e) => e.scrollHeight <= e.clientHeight + 1 && e.scrollWidth <= e.clientWidth + 1), m).toBe(true);
  }
  await expect(page.getByTestId('nav-module1')).toContainText('Ventes poissons frais, fumés, pêches de récolte et règlements');
});

// The column holding each module's main free text (a client's name, a pond, a product).
const TEXTES_PRINCIPAUX: [string, string][] = [
  ['module1', 'Client / Mareyeuse'],
  ['module2', 'Ouvrage & espèce'],
  ['module3', 'Aliment ou matériel'],
  ['module4', 'Nom / Marché / Écloserie'],
  ['module5', 'Motif & bon'],
];

/** Letters of each cell's text drawn inside its box (the whole text when it fits). */
async function lettresVisibles(cells: Locator): Promise<number[]> {
  return cells.evaluateAll((els) =>
    els.map((e) => {
      const texte = [...e.childNodes].find((n) => n.nodeType === Node.TEXT_NODE && n.textContent);
      if (!texte || !texte.textContent) return 0;
      const droite = e.getBoundingClientRect().right - parseFloat(getComputedStyle(e).paddingRight);
      const r = document.createRange();
      let n = 0;
      for (let i = 0; i < texte.textContent.length; i++) {
        r.setStart(texte, i);
        r.setEnd(texte, i + 1);
        if (r.getBoundingClientRect().right > droite + 0.5) break;
        n = i + 1;
      }
      return n;
    }),
  );
}

test('desktop 1280 × 800: every list within its frame, headers on two lines at most, the main free text given room, a 300-letter word included', async ({ page }) => {
  await page.setViewportSize({ width: 1280, height: 800 });
  await createOwner(page);
  await page.getByTestId('charger-exemples-accueil').click();
  await expect(page.getByTestId('kpi-total-fiches')).toHaveText('15');
  for (const [m, entete] of TEXTES_PRINCIPAUX) {
    await ouvrirModule(page, m);
    const liste = page.getByTestId(`liste-${m}`);
    await expect(liste.locator('tbody tr[data-ligne]')).toHaveCount(3);
    const largeurs = await liste.evaluate((t) => ({ table: Math.round(t.getBoundingClientRect().width), cadre: t.parentElement!.clientWidth }));
    expect(largeurs.table, m).toBeLessThanOrEqual(largeurs.cadre + 1);
    const lignesEntetes = await liste.locator('thead .mod-entete-bouton').evaluateAll((els) =>
      els.map((e) => `${e.textContent} : ${Math.round(e.getBoundingClientRect().height / parseFloat(getComputedStyle(e).lineHeight))}`),
    );
    expect(lignesEntetes.filter((l) => !/ : [12]$/.test(l)), m).toEqual([]);
    // dates and amounts stay whole on one line
    expect(await coupes(liste.locator('tbody td').filter({ hasText: /^(\d\d\/\d\d\/\d{4}|-?[\d ]+ FCFA)$/ })), m).toEqual([]);
    const index = await liste.locator('thead th').evaluateAll((ths, e) => ths.findIndex((th) => th.textContent!.startsWith(e)), entete);
    expect(index, m).toBeGreaterThan(0);
    const visibles = await lettresVisibles(liste.locator(`tbody tr[data-ligne] td:nth-child(${index + 1})`));
    expect(Math.min(...visibles), `${m} : ${visibles.join(', ')}`).toBeGreaterThanOrEqual(15);
  }

  // one piece of 300 letters in a reference and a name: the list keeps to its frame
  await ouvrirModule(page, 'module4');
  await page.getByTestId('ajouter-module4').click();
  await remplir(page, { code_contact: 'X'.repeat(300), nom_complet: 'Mama ' + 'y'.repeat(300), telephone: '+242 06 555 12 12', zone_marche: 'Ouenzé' });
  await page.getByTestId('bouton-enregistrer').click();
  await expect(page.getByTestId('message-info-module')).toContainText('Enregistrement créé avec succès.');
  const liste = page.getByTestId('liste-module4');
  await expect(liste.locator('tbody tr[data-ligne]')).toHaveCount(4);
  expect(await liste.evaluate((t) => t.getBoundingClientRect().width <= t.parentElement!.clientWidth + 1)).toBe(true);
  expect(await largeurPage(page)).toBeLessThanOrEqual(1280);
});

test('desktop side bar: every entry in view at 800 px high; lower windows scroll it to the last one', async ({ page }) => {
  await page.setViewportSize({ width: 1280, height: 800 });
  await createOwner(page);
  const barre = page.locator('.barre-laterale');
  const horsVue = () =>
    barre.evaluate((b) => {
      const bas = Math.min(b.getBoundingClientRect().bottom, window.innerHeight);
      return [...b.querySelectorAll('.nav-entree')].filter((e) => e.getBoundingClientRect().bottom > bas + 1).map((e) => e.textContent);
    });
  expect(await horsVue()).toEqual([]);

  await page.setViewportSize({ width: 1280, height: 520 });
  await expect.poll(horsVue).not.toEqual([]);
  const derniere = barre.locator('.nav-entree').last();
  await derniere.scrollIntoViewIfNeeded();
  const boite = (await derniere.boundingBox())!;
  expect(boite.y + boite.height).toBeLessThanOrEqual(520);
  await derniere.click();
  await expect(page.getByTestId('nav-apropos')).toHaveClass(/actif/);
});

test('home: a badge holds a count of four or five digits, desktop and phone', async ({ page }) => {
  await page.setViewportSize({ width: 1280, height: 800 });
  await createOwner(page);
  await insererVentes(page, 12_345);
  await insererOperations(page, 2_515);
  // coming back home counts again
  await ouvrirModule(page, 'module5');
  await page.getByTestId('nav-accueil').click();
  const badges = page.locator('.acces-module .badge');
  await expect(badges.nth(0)).toHaveText('12345', { timeout: 20_000 });
  await expect(badges.nth(4)).toHaveText('2515');
  for (const largeur of [1280, 390]) {
    await page.setViewportSize({ width: largeur, height: 800 });
    const debordes = await badges.evaluateAll((els) =>
      els
        .filter((e) => {
          const r = document.createRange();
          r.selectNodeContents(e);
          const texte = r.getBoundingClientRect();
          const boite = e.getBoundingClientRect();
          return e.scrollWidth > e.clientWidth + 1 || texte.left < boite.left || texte.right > boite.right;
        })
        .map((e) => e.textContent),
    );
    expect(debordes, String(largeur)).toEqual([]);
  }
});

test('phone: compact lists show the end of every reference, whole statuses and amounts, totals included', async ({ telephone: page }) => {
  await createOwner(page);
  await page.getByTestId('charger-exemples-accueil').click();
  await expect(page.getByTestId('kpi-total-fiches')).toHaveText('15');
  for (const [i, m] of MODULES.entries()) {
    await page.goto('/');
    await page.locator('.acces-module').nth(i).click();
    const liste = page.getByTestId(`liste-${m}`);
    await expect(liste.locator('tbody tr[data-ligne]')).toHaveCount(3);
    expect(await finsCachees(liste.locator('.mod-coupe-debut')), m).toEqual([]);
    expect(await coupes(liste.locator('tbody .mod-badge, tfoot td')), m).toEqual([]);
    expect(await coupes(liste.locator('tbody td').filter({ hasText: /FCFA$/ })), m).toEqual([]);
    const cadre = await liste.locator('xpath=..').evaluate((e) => e.scrollWidth <= e.clientWidth + 1);
    expect(cadre, m).toBe(true);
  }
});

test('phone: a reference too long for its column keeps its distinctive end', async ({ telephone: page }) => {
  await createOwner(page);
  await page.goto('/');
  await page.locator('.acces-module').nth(3).click();
  for (const fin of ['0001', '0002']) {
    await page.getByTestId('ajouter-module4').click();
    await remplir(page, { code_contact: `CLI-OND-COOPERATIVE-DES-PECHEURS-${fin}`, nom_complet: `Mama ${fin}`, telephone: '+242 06 555 12 12', zone_marche: 'Ouenzé' });
    await page.getByTestId('bouton-enregistrer').click();
    await expect(page.getByTestId('message-info-module')).toContainText('Enregistrement créé avec succès.');
  }
  const refs = page.getByTestId('liste-module4').locator('.mod-coupe-debut');
  await expect(refs).toHaveCount(2);
  expect(await refs.evaluateAll((els) => els.every((e) => e.scrollWidth > e.clientWidth))).toBe(true);
  expect(await finsCachees(refs)).toEqual([]);
});

test('phone: the form bar stays in view down a long form; a 300-letter word widens no page', async ({ telephone: page }) => {
  await createOwner(page);
  await page.goto('/');
  await page.locator('.acces-module').nth(0).click();
  await page.getByTestId('ajouter-module1').click();
  const barre = page.getByTestId('barre-contextuelle-module');
  await expect(barre).toBeVisible();
  await page.evaluate(() => window.scrollTo(0, document.documentElement.scrollHeight));
  await expect.poll(() => page.evaluate(() => window.scrollY)).toBeGreaterThan(300);
  const haut = (await barre.boundingBox())!.y;
  expect(haut).toBeGreaterThanOrEqual(40);
  expect(haut).toBeLessThan(100);
  await page.getByTestId('btn-retour-vue-module').click();
  await page.goto('/');
  await page.locator('.acces-module').nth(3).click();

  await page.getByTestId('ajouter-module4').click();
  const mot = 'X'.repeat(300);
  await remplir(page, { code_contact: mot, nom_complet: 'Mama ' + 'y'.repeat(300), telephone: '+242 06 555 12 12', zone_marche: 'Ouenzé' });
  await page.getByTestId('bouton-enregistrer').click();
  await expect(page.getByTestId('message-info-module')).toContainText('Enregistrement créé avec succès.');
  expect(await largeurPage(page)).toBeLessThanOrEqual(390);
  await page.getByTestId('liste-module4').locator('.mod-compact-cellule').first().click();
  await expect(page.getByTestId('fiche-module4').getByRole('heading', { level: 3 })).toContainText(mot);
  expect(await largeurPage(page)).toBeLessThanOrEqual(390);

  await page.setViewportSize({ width: 1280, height: 800 });
  await expect(page.getByTestId('fiche-module4')).toBeVisible();
  expect(await largeurPage(page)).toBeLessThanOrEqual(1280);
});

test('tablet 800: a form row gives each field the room its content needs', async ({ page }) => {
  await page.setViewportSize({ width: 800, height: 1000 });
  await createOwner(page);
  await ouvrirModule(page, 'module1');
  await page.getByTestId('ajouter-module1').click();
  const dates = page.locator('.mod-cellule[data-type="date"] input[type="text"]');
  expect(await dates.count()).toBeGreaterThan(0);
  expect(await coupes(dates)).toEqual([]);
  expect(await coupes(page.locator('.mod-cellule label'))).toEqual([]);
});

test('phone: the whole modules drawer, its last section included, fits above the bottom bar', async ({ telephone: page }) => {
  await createOwner(page);
  await page.getByTestId('bouton-menu-mobile').click();
  const tiroir = page.getByTestId('drawer-modules');
  await expect(tiroir).toBeVisible();
  expect(await tiroir.evaluate((e) => e.scrollHeight <= e.clientHeight + 1)).toBe(true);
  const verrou = tiroir.getByRole('button', { name: 'Verrouiller la session' });
  const boite = (await verrou.boundingBox())!;
  const bas = (await page.getByTestId('barre-navigation-bas').boundingBox())!;
  expect(boite.y + boite.height).toBeLessThanOrEqual(bas.y);
});
