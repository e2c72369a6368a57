// The whole team flow with both pages: the owner's window (the real host as its
// bridge) turns Wi-Fi sharing on, creates a collaborator and shows the
// invitation; a collaborator's browser on a non-loopback name opens the
// invitation link, completes the first access and writes; the owner sees the
// record, the personalised account and the device, then revokes the account.
import { expect, OPTIONS_TELEPHONE, collecterErreurs, test } from './fixtures';
import { adresseLan, MDP_INITIAL, PIN_INITIAL, premierAcces, saisirOperation } from './collab-outils';
import { createOwner } from './shell-outils';
import { ouvrirModule } from './workspace-outils';

test('owner shares, invites and sees the collaborator\'s write; the revoked collaborator is sent back to the join screen', async ({ pageHote: proprietaire, erreurs, browser }) => {
  test.setTimeout(180_000);
  await createOwner(proprietaire, { identifiant: 'Paul' });
  await proprietaire.getByTestId('nav-equipe').click();
  await proprietaire.getByTestId('btn-toggle-wifi').click();
  const badge = proprietaire.getByTestId('badge-serveur-wifi');
  await expect(badge).toHaveText(/^Actif · http:\/\/[0-9.]+:\d+$/);
  const port = new URL((await badge.textContent())!.replace('Actif · ', '')).port;

  await proprietaire.getByTestId('collab-nom').fill('Awa Koné');
  await proprietaire.getByTestId('collab-id').fill('awa');
  await proprietaire.getByTestId('collab-mdp').fill(MDP_INITIAL);
  await proprietaire.getByTestId('collab-pin').fill(PIN_INITIAL);
  await proprietaire.getByTestId('btn-creer-collab').click();
  await expect(proprietaire.getByTestId('bloc-invitation')).toBeVisible({ timeout: 15_000 });
  const code = (await proprietaire.getByTestId('code-invitation-genere').textContent())!;
  const lien = new URL((await proprietaire.getByTestId('lien-invitation-genere').textContent())!);
  expect(lien.pathname + lien.search).toBe(`/rejoindre-equipe?invite=${code}`);
  const ligneCompte = proprietaire.locator('tr[data-identifiant="awa"]');
  await expect(ligneCompte).toContainText('À personnaliser');

  // The collaborator's phone opens the invitation link (the master's port, reached by a LAN-like name).
  const contexte = await browser.newContext({ locale: 'fr-FR', ...OPTIONS_TELEPHONE });
  const collab = await contexte.newPage();
  const erreursCollab = collecterErreurs(collab);
  await collab.goto(adresseLan(Number(port), lien.pathname + lien.search));
  const info = (await (await fetch(`http://127.0.0.1:${port}/api/wifi/info`)).json()) as { structure_nom: string };
  expect(info.structure_nom).not.toBe('');
  await expect(collab.getByTestId('ecran-rejoindre-equipe')).toContainText(`VELDRA Ondivo · ${info.structure_nom}`);
  await expect(collab.getByTestId('wifi-input-code')).toHaveValue(code);
  await premierAcces(collab);
  await expect(collab.getByTestId('statut-wifi-secondaire')).toHaveText('Connecté au Wi-Fi équipe · Awa Koné (Opérateur)');

  await collab.setViewportSize({ width: 1280, height: 900 });
  await ouvrirModule(collab, 'module5');
  await saisirOperation(collab, 'Vente vidange étang E2', '85000');
  await expect(collab.getByTestId('message-info-module')).toContainText('Enregistrement créé avec succès.');

  // The owner's exchange brings the first access and the write in.
  await expect(ligneCompte).toContainText('Personnalisé', { timeout: 10_000 });
  await expect(proprietaire.getByText('Appareils secondaires connectés (1)')).toBeVisible();
  await proprietaire.getByTestId('nav-accueil').click();
  await expect(proprietaire.getByTestId('kpi-total-fiches')).toHaveText('1', { timeout: 10_000 });
  await proprietaire.getByTestId('nav-module5').click();
  await expect(proprietaire.getByTestId('liste-module5').locator('tbody tr[data-ligne]', { hasText: 'Vente vidange étang E2' })).toContainText('85 000 FCFA');
  await proprietaire.getByTestId('nav-journal').click();
  await expect(proprietaire.getByTestId('ecran-journal').getByRole('row', { name: /awa CREATION caisse_piscicole:/ })).toBeVisible();

  // The owner revokes the account: the collaborator is back on the join screen with the master's words.
  await proprietaire.getByTestId('nav-equipe').click();
  await ligneCompte.getByRole('button', { name: 'Révoquer' }).click();
  await expect(proprietaire.getByTestId('message-equipe')).toHaveText('Accès de awa révoqué immédiatement.');
  await expect(collab.getByTestId('ecran-rejoindre-equipe')).toBeVisible({ timeout: 10_000 });
  await expect(collab.getByTestId('erreur-rejoindre')).toHaveText('Session révoquée par le Propriétaire.');

  expect(erreursCollab.page).toEqual([]);
  expect(erreursCollab.requetes.filter((r) => !/\/api\/wifi\/snapshot : HTTP 401$/.test(r))).toEqual([]);
  expect(erreurs.tout().filter((e) => !e.includes('/api/wifi/'))).toEqual([]);
  await contexte.close();
});

