// Navigation: the back stack, drawers, role gates and the phone frame.
import { expect, test, OPTIONS_TELEPHONE } from './fixtures';
import { ajouterComptes, createOwner, deverrouiller, PIN, violationsGraves } from './shell-outils';

test.describe('tablet width', () => {
  test.use({ viewport: { width: 800, height: 1000 } });

  test('Back walks the stack: module 2, module 1, home', async ({ page }) => {
    await createOwner(page);
    await expect(page.getByTestId('btn-retour-header')).toHaveCount(0);
    await page.getByTestId('nav-module1').click();
    await page.getByTestId('nav-module2').click();
    await page.getByTestId('nav-aide').click();
    await expect(page.getByTestId('ecran-aide')).toBeVisible();

    const retour = page.getByTestId('btn-retour-header');
    await retour.click();
    await expect(page.getByTestId('nav-module2')).toHaveAttribute('aria-current', 'page');
    await retour.click();
    await expect(page.getByTestId('nav-module1')).toHaveAttribute('aria-current', 'page');
    await retour.click();
    await expect(page.getByTestId('accueil')).toBeVisible();
    // On home with an empty stack there is nothing to go back to.
    await expect(retour).toHaveCount(0);
  });

  test('opening the shown module again does not grow the stack; a drawer closes first', async ({ page }) => {
    await createOwner(page);
    await page.getByTestId('nav-module1').click();
    await page.getByTestId('nav-module1').click();
    await page.getByTestId('bouton-menu-mobile').click();
    const tiroir = page.getByTestId('drawer-modules');
    await expect(tiroir).toBeVisible();
    await expect(tiroir.getByRole('button', { name: 'Ventes poissons frais, fumés, pêches de récolte et règlements' })).toHaveAttribute('aria-current', 'page');

    await page.getByTestId('btn-retour-header').click();
    await expect(tiroir).toHaveCount(0);
    await expect(page.getByTestId('nav-module1')).toHaveAttribute('aria-current', 'page');
    await page.getByTestId('btn-retour-header').click();
    await expect(page.getByTestId('accueil')).toBeVisible();
  });

  test('the drawers: entries, theme, lock', async ({ page }) => {
    await createOwner(page);
    await page.getByTestId('bouton-menu-mobile').click();
    const tiroir = page.getByTestId('drawer-modules');
    await expect(tiroir.locator('.tiroir-section-titre')).toHaveText(['Navigation', 'Modules métier', 'Administration & Outils', 'Session & Affichage']);
    await expect(tiroir.getByRole('button')).toHaveText([
      'Tableau de bord',
      'Graphiques',
      'Ventes poissons frais, fumés, pêches de récolte et règlements',
      'Suivi des étangs de terre, bassins béton, alevins et biomasse',
      'Stocks granulés flottants, chaux agricole, filets et matériel',
      'Carnet mareyeuses, braiseurs, écloseries et provenderies',
      'Caisse ferme piscicole, alevins, granulés, digues et bénéfice',
      'Paramètres',
      'Équipe & Wi-Fi',
      'Journal SHA-256',
      'Formation',
      'Aide interactive',
      'À propos',
      'Mode sombre',
      'Verrouiller la session',
    ]);
    await page.getByTestId('drawer-theme').click();
    await expect(tiroir).toHaveCount(0);
    await expect(page.locator('html')).toHaveAttribute('data-theme', 'sombre');
    await page.getByTestId('bouton-menu-mobile').click();
    await expect(page.getByTestId('drawer-theme')).toHaveText('Mode clair');
    await page.getByTestId('drawer-parametres').click();
    await expect(page.getByTestId('ecran-parametres')).toBeVisible();
    await page.getByTestId('bouton-menu-mobile').click();
    await tiroir.getByRole('button', { name: 'Verrouiller la session' }).click();
    await expect(page.getByText('Session verrouillée manuellement.')).toBeVisible();
  });
});

test('desktop: the side bar collapses and comes back', async ({ page }) => {
  await page.setViewportSize({ width: 1280, height: 800 });
  await createOwner(page);
  const barre = page.getByRole('navigation', { name: 'Navigation principale' });
  await expect(barre).toBeVisible();
  await expect(page.getByTestId('bouton-menu-mobile')).toHaveCount(0);
  await expect(page.getByTestId('btn-retour-header')).toHaveCount(0);
  await page.getByRole('button', { name: 'Masquer menu' }).click();
  await expect(barre).toHaveCount(0);
  await page.getByRole('button', { name: 'Afficher menu' }).click();
  await expect(barre).toBeVisible();
  await expect(page.getByTestId('nav-module3')).toHaveText('Stocks granulés flottants, chaux agricole, filets et matériel');
  await expect(page.getByTestId('nav-module3')).toHaveAttribute('title', 'Stocks granulés flottants, chaux agricole, filets et matériel');
});

test('role gates: what each role sees', async ({ page }) => {
  test.setTimeout(90_000);
  await page.setViewportSize({ width: 1280, height: 800 });
  await createOwner(page);
  await ajouterComptes(page, [
    { identifiant: 'gerant', role: 'gestionnaire', pin: '111111' },
    { identifiant: 'ouvrier', role: 'operateur', pin: '222222' },
    { identifiant: 'visiteur', role: 'lecteur', pin: '333333' },
    { identifiant: 'bizarre', role: 'admin', pin: '444444' },
  ]);
  const cas = [
    { ident: 'gerant', pin: '111111', libelle: 'Gestionnaire', audit: true, exemples: true },
    { ident: 'ouvrier', pin: '222222', libelle: 'Opérateur', audit: false, exemples: true },
    { ident: 'visiteur', pin: '333333', libelle: 'Lecteur', audit: false, exemples: false },
    { ident: 'bizarre', pin: '444444', libelle: 'Lecteur', audit: false, exemples: false },
  ];
  for (const c of cas) {
    await page.getByTestId('bouton-verrouiller').click();
    // A reload reads the new accounts: the list now offers every active account.
    await page.reload();
    await deverrouiller(page, c.ident, c.pin);
    await expect(page.getByTestId('accueil').locator('.ligne-session')).toHaveText(
      `République du Congo · FCFA · Session : ${c.ident} (${c.libelle})`,
    );
    await expect(page.getByTestId('bouton-parametres')).toHaveCount(0);
    await expect(page.getByTestId('nav-journal')).toHaveCount(c.audit ? 1 : 0);
    await expect(page.getByTestId('nav-equipe')).toHaveCount(0);
    await expect(page.getByTestId('nav-graphiques')).toBeVisible();
    await expect(page.getByTestId('charger-exemples-accueil')).toHaveCount(c.exemples ? 1 : 0);
  }
  // The owner keeps every entry.
  await page.getByTestId('bouton-verrouiller').click();
  await deverrouiller(page, 'proprietaire', PIN);
  await expect(page.getByTestId('bouton-parametres')).toBeVisible();
  await expect(page.getByTestId('nav-journal')).toBeVisible();
});

test.describe('phone', () => {
  test.use({ ...OPTIONS_TELEPHONE });

  test('bottom bar, Plus drawer, contextual bar and the keyboard', async ({ page }) => {
    await createOwner(page);
    const bas = page.getByTestId('barre-navigation-bas');
    await expect(bas.getByRole('button')).toHaveText(['Ventes & Récoltes', 'Étangs & Bassins', 'Aliments & Intrants', 'Plus']);
    await expect(page.getByTestId('bouton-theme')).toHaveCount(0);
    await expect(page.getByTestId('bouton-parametres')).toHaveCount(0);
    await expect(page.getByRole('navigation', { name: 'Navigation principale' })).toHaveCount(0);
    await expect(page.getByTestId('accueil').locator('.puce')).toHaveText(['République du Congo · FCFA', 'proprietaire (Propriétaire)']);

    const taille = await page.getByTestId('titre-app-header').evaluate((el) => parseFloat(getComputedStyle(el).fontSize));
    expect(taille).toBeLessThanOrEqual(16.5);
    expect(taille).toBeGreaterThanOrEqual(10);

    await page.getByTestId('btn-nav-plus').tap();
    const plus = page.getByTestId('drawer-plus');
    await expect(plus.getByRole('button')).toHaveText([
      'Carnet mareyeuses, braiseurs, écloseries et provenderies',
      'Caisse ferme piscicole, alevins, granulés, digues et bénéfice',
      'Tableau de bord',
      'Graphiques',
      'Paramètres',
      'Équipe & Wi-Fi',
      'Audit SHA-256',
      'Formation',
      'Aide',
      'À propos',
      'Mode sombre',
      'Verrouiller',
    ]);
    // The menu button closes the Plus drawer as it opens the other.
    await page.getByTestId('bouton-menu-mobile').tap();
    await expect(plus).toHaveCount(0);
    await expect(page.getByTestId('drawer-modules')).toBeVisible();
    await page.getByTestId('btn-nav-plus').tap();
    await expect(page.getByTestId('drawer-modules')).toHaveCount(0);
    await plus.getByRole('button', { name: 'Aide' }).tap();

    const barre = page.getByTestId('barre-contextuelle-ecran');
    await expect(barre).toContainText('Aide interactive');
    await expect(bas).toHaveCount(0);
    await page.getByTestId('btn-retour-contextuel').tap();
    await expect(page.getByTestId('accueil')).toBeVisible();
    await expect(bas).toBeVisible();

    await page.getByTestId('btn-nav-plus').tap();
    await plus.getByRole('button', { name: 'À propos' }).tap();
    await page.getByTestId('btn-accueil-contextuel').tap();
    await expect(page.getByTestId('accueil')).toBeVisible();

    await page.getByTestId('charger-exemples-accueil').tap();
    await expect(page.getByTestId('kpi-total-fiches')).toHaveText('15');
    // In a module's list, the search box brings the keyboard up and the bottom bar down; a check box does not.
    await bas.getByRole('button', { name: 'Ventes & Récoltes' }).tap();
    await expect(page.getByTestId('module-module1')).toBeVisible();
    await page.getByRole('checkbox', { name: 'Tout sélectionner' }).focus();
    await expect(bas).toBeVisible();
    await page.getByTestId('recherche-module1').focus();
    await expect(bas).toHaveCount(0);
    await page.getByTestId('recherche-module1').blur();
    await expect(bas).toBeVisible();
  });

  test('a phone turned to landscape keeps the phone frame', async ({ page }) => {
    await createOwner(page);
    await page.setViewportSize({ width: 844, height: 390 });
    await expect(page.getByTestId('barre-navigation-bas')).toBeVisible();
    await expect(page.getByRole('navigation', { name: 'Navigation principale' })).toHaveCount(0);
    const hauteurs = await page.evaluate(() => [
      document.querySelector('.entete')!.getBoundingClientRect().height,
      document.querySelector('.barre-bas')!.getBoundingClientRect().height,
    ]);
    expect(hauteurs).toEqual([48, 50]);
  });
});

test('a half-filled form holds navigation behind the leave dialog', async ({ page }) => {
  await page.setViewportSize({ width: 1280, height: 800 });
  await createOwner(page);
  await page.getByTestId('nav-module1').click();
  await page.getByTestId('ajouter-module1').click();
  await page.getByTestId('champ-nom_client').fill('Maman Awa');

  await page.getByTestId('nav-journal').click();
  const dialogue = page.getByTestId('modal-protection-nav');
  await expect(dialogue).toBeVisible();
  await expect(dialogue.getByRole('heading')).toHaveText('Modifications non enregistrées');
  await expect(dialogue.getByRole('button', { name: 'Continuer la saisie' })).toBeFocused();
  expect(await violationsGraves(page)).toEqual([]);
  await expect(dialogue).toContainText(
    'Un formulaire en cours comporte des modifications non enregistrées. Voulez-vous rester sur ce formulaire ou quitter sans enregistrer ?',
  );
  await dialogue.getByRole('button', { name: 'Continuer la saisie' }).click();
  await expect(dialogue).toHaveCount(0);
  await expect(page.getByTestId('champ-nom_client')).toHaveValue('Maman Awa');

  // Every entry goes through the same guard; Escape keeps the form too.
  await page.getByTestId('nav-aide').click();
  await expect(dialogue).toBeVisible();
  await page.keyboard.press('Escape');
  await expect(dialogue).toHaveCount(0);

  await page.getByTestId('nav-journal').click();
  await dialogue.getByRole('button', { name: 'Quitter sans enregistrer' }).click();
  await expect(page.getByTestId('ecran-journal')).toBeVisible();
  // Back to the module: the list, not the abandoned form.
  await page.getByTestId('nav-module1').click();
  await expect(page.getByTestId('ajouter-module1')).toBeVisible();
  await page.getByTestId('nav-journal').click();
  await expect(page.getByTestId('ecran-journal')).toBeVisible();
});
