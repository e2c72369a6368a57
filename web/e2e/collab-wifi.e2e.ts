// A collaborator's browser against the real master device: the host's Wi-Fi
// server started over --bridge-stdio with a snapshot holding an invited
// collaborator, the page opened on a non-loopback name (no secure context).
import { pbkdf2Sync, randomUUID } from 'node:crypto';
import { collecterErreurs, expect, OPTIONS_TELEPHONE, test } from './fixtures';
import {
  CODE,
  compteCollaborateur,
  connexionDirecte,
  startServer,
  MDP_PERSO,
  ouvrirCollaborateur,
  PIN_PERSO,
  premierAcces,
  pousser,
  saisirOperation,
  snapshot,
  tirer,
} from './collab-outils';
import { ouvrirModule } from './workspace-outils';

const BUREAU = { width: 1280, height: 900 };
const hash = (s: string, sel: string) => pbkdf2Sync(s, Buffer.from(sel, 'hex'), 600_000, 32, 'sha256').toString('hex');

test('a worker joins with the invitation code, personalises the access, writes; the master receives the write', async ({ hote, browser }) => {
  test.setTimeout(120_000);
  const collab = compteCollaborateur();
  const { port } = await startServer(hote, snapshot(collab));
  const page = await ouvrirCollaborateur(browser, port, `/rejoindre-equipe?invite=${CODE}`, OPTIONS_TELEPHONE);
  const erreurs = collecterErreurs(page);

  expect(await page.evaluate(() => ({ securise: isSecureContext, subtle: typeof crypto.subtle, uuid: typeof (crypto as { randomUUID?: unknown }).randomUUID }))).toEqual({
    securise: false,
    subtle: 'undefined',
    uuid: 'undefined',
  });
  const ecran = page.getByTestId('ecran-rejoindre-equipe');
  await expect(ecran).toBeVisible();
  await expect(ecran.getByRole('heading', { name: "Rejoindre l'équipe" })).toBeVisible();
  await expect(ecran).toContainText('VELDRA Ondivo · Ferme piscicole Kaba');
  await expect(page.getByTestId('wifi-input-code')).toHaveValue(CODE);

  // A wrong initial PIN is refused by the master; the code can be checked again.
  await page.getByTestId('btn-verifier-invitation-wifi').click();
  await expect(page.getByTestId('wifi-login-identifiant')).toHaveValue('awa');
  await expect(page.getByTestId('wifi-login-identifiant')).toHaveAttribute('readonly', '');
  await expect(page.getByTestId('bloc-personnalisation-premier-acces')).toBeVisible();
  await expect(page.getByTestId('btn-connexion-collaborateur-wifi')).toHaveText("Enregistrer mes accès et ouvrir l'application");
  await page.getByTestId('wifi-login-mdp').fill('initial-1');
  await page.getByTestId('wifi-login-pin').fill('999999');
  for (const id of ['wifi-new-mdp', 'wifi-new-mdp-confirm']) await page.getByTestId(id).fill(MDP_PERSO);
  for (const id of ['wifi-new-pin', 'wifi-new-pin-confirm']) await page.getByTestId(id).fill(PIN_PERSO);
  await page.getByTestId('btn-connexion-collaborateur-wifi').click();
  await expect(page.getByTestId('btn-connexion-collaborateur-wifi')).toHaveText('Authentification sécurisée...');
  await expect(page.getByTestId('erreur-rejoindre')).toHaveText('Code PIN incorrect.', { timeout: 30_000 });
  await page.getByTestId('onglet-rejoindre-invite').click();

  await premierAcces(page);
  await expect(page.getByTestId('statut-wifi-secondaire')).toHaveText('Connecté au Wi-Fi équipe · Awa Koné (Opérateur)');
  await expect(page.getByTestId('banniere-wifi-secondaire')).toHaveCSS('background-color', 'rgb(29, 63, 145)');

  const apresAcces = await tirer(hote);
  const moi = apresAcces.comptes_maj?.find((c) => c.identifiant === 'awa');
  expect(moi).toMatchObject({ premier_acces: false });
  expect(moi!.sel_hex).not.toBe(collab.sel_hex);
  expect(moi!.pin_hash_hex).toBe(hash(PIN_PERSO, moi!.sel_hex as string));
  expect(moi!.mot_de_passe_hash_hex).toBe(hash(MDP_PERSO, moi!.sel_hex as string));
  expect(apresAcces.invitations_maj?.[0]).toMatchObject({ code: CODE, statut: 'consommee' });
  expect(apresAcces.sessions.map((s) => [s.identifiant, s.device_label])).toEqual([['awa', 'Navigateur collaborateur']]);

  await page.setViewportSize(BUREAU);
  await ouvrirModule(page, 'module5');
  await saisirOperation(page, 'Vente vidange E9', '120000');
  await expect(page.getByTestId('message-info-module')).toContainText('Enregistrement créé avec succès.');
  const { mutations } = await tirer(hote);
  expect(mutations).toHaveLength(1);
  expect(mutations[0]).toMatchObject({ type: 'upsert', table: 'caisse_piscicole', utilisateur: 'awa', record: { libelle_operation: 'Vente vidange E9', montant_entree: 120000, version_enregistrement: 1 } });
  expect(erreurs.page).toEqual([]);
  expect(erreurs.requetes).toEqual([expect.stringMatching(/POST .*\/api\/wifi\/login : HTTP 401$/)]);
});

test('five writes without network wait in the queue, survive a browser restart and reach the master once, in order', async ({ hote, browser }) => {
  test.setTimeout(120_000);
  const collab = compteCollaborateur({ premierAcces: false, mdp: MDP_PERSO, pin: PIN_PERSO });
  const { port } = await startServer(hote, snapshot(collab));
  const page = await ouvrirCollaborateur(browser, port, '/', { viewport: BUREAU });
  await connexionDirecte(page);
  await ouvrirModule(page, 'module5');

  await page.context().setOffline(true);
  for (let i = 1; i <= 5; i++) {
    await saisirOperation(page, `Hors ligne ${i}`);
    await expect(page.getByTestId('message-info-module')).toContainText('Hors ligne : opération mise en brouillon local et sera synchronisée au retour du Wi-Fi.');
  }
  await expect(page.getByTestId('statut-wifi-secondaire')).toContainText('Hors ligne (brouillons locaux actifs) · Awa Koné (Opérateur)');
  await expect(page.getByTestId('compteur-brouillons-wifi')).toHaveText('· 5 opération(s) en attente');
  await expect(page.getByTestId('banniere-wifi-secondaire')).toHaveCSS('background-color', 'rgb(180, 83, 9)');
  await expect(page.getByTestId('liste-module5').locator('tbody tr[data-ligne]')).toHaveCount(5);
  const file = await page.evaluate(() => JSON.parse(localStorage.getItem('veldra-wifi-offline-queue') ?? '[]') as { op_uuid: string; record: { libelle_operation: string } }[]);
  expect(file.map((o) => o.record.libelle_operation)).toEqual(['Hors ligne 1', 'Hors ligne 2', 'Hors ligne 3', 'Hors ligne 4', 'Hors ligne 5']);

  // The browser is closed and opened again; the queue is still there, the session is not.
  const etat = await page.context().storageState();
  await page.context().close();
  const page2 = await ouvrirCollaborateur(browser, port, '/', { viewport: BUREAU, storageState: etat });
  await expect(page2.getByTestId('ecran-rejoindre-equipe')).toBeVisible();

  // Back on the network, the third replayed write fails once: the first two leave the queue, the rest wait in order.
  let envois = 0;
  await page2.route('**/api/wifi/mutate', (route) => (++envois === 3 ? route.abort('internetdisconnected') : route.continue()));
  await connexionDirecte(page2);
  await expect(page2.getByTestId('compteur-brouillons-wifi')).toHaveCount(0, { timeout: 15_000 });
  const { mutations } = await tirer(hote);
  expect(mutations.map((m) => m.record?.libelle_operation)).toEqual(['Hors ligne 1', 'Hors ligne 2', 'Hors ligne 3', 'Hors ligne 4', 'Hors ligne 5']);
  expect(mutations.map((m) => m.op_uuid)).toEqual(file.map((o) => o.op_uuid));
  expect(envois).toBe(6);
  await expect(page2.getByTestId('statut-wifi-secondaire')).toContainText('Connecté au Wi-Fi équipe');
});

test('a revoked account is back on the join screen with the master\'s words at the next refresh', async ({ hote, browser }) => {
  test.setTimeout(90_000);
  const collab = compteCollaborateur({ premierAcces: false, mdp: MDP_PERSO, pin: PIN_PERSO });
  const snap = snapshot(collab);
  const { port } = await startServer(hote, snap);
  const page = await ouvrirCollaborateur(browser, port, '/', { viewport: BUREAU });
  await connexionDirecte(page);
  await expect(page.getByTestId('banniere-wifi-secondaire')).toBeVisible();

  await pousser(hote, { ...snap, comptes: (snap.comptes as object[]).map((c) => (c === collab ? { ...collab, actif: false } : c)) });
  await expect(page.getByTestId('erreur-rejoindre')).toHaveText('Session révoquée par le Propriétaire.', { timeout: 20_000 });
  await expect(page.getByTestId('ecran-rejoindre-equipe')).toBeVisible();
  expect(await page.evaluate(() => sessionStorage.getItem('veldra-wifi-secondary-token'))).toBeNull();
});

test('five minutes without a touch end the Wi-Fi session', async ({ hote, browser }) => {
  test.setTimeout(90_000);
  const collab = compteCollaborateur({ premierAcces: false, mdp: MDP_PERSO, pin: PIN_PERSO });
  const { port } = await startServer(hote, snapshot(collab));
  const contexte = await browser.newContext({ locale: 'fr-FR', viewport: BUREAU });
  const page = await contexte.newPage();
  await page.clock.install();
  await page.goto(`http://ferme-lan.test:${port}/`);
  await connexionDirecte(page);
  await page.clock.fastForward('04:50');
  await expect(page.getByTestId('accueil')).toBeVisible();
  await page.clock.fastForward('00:30');
  await expect(page.getByTestId('erreur-rejoindre')).toHaveText("Session Wi-Fi expirée après 5 minutes d'inactivité.");
  // the page tells the master on its way out; the request may still be on the wire
  await expect.poll(async () => (await tirer(hote)).sessions).toEqual([]);
  await contexte.close();
});

test('an edit that meets the owner\'s newer version opens the conflict dialog; each choice is settled with the master', async ({ hote, browser }) => {
  test.setTimeout(120_000);
  const collab = compteCollaborateur({ premierAcces: false, mdp: MDP_PERSO, pin: PIN_PERSO });
  const operation = (numero: string, libelle: string, montant: number, version: number) => ({
    id: `op-${numero}`,
    op_uuid: randomUUID(),
    version_enregistrement: version,
    cree_le: '2026-03-02T08:00:00.000Z',
    modifie_le: '2026-03-02T08:00:00.000Z',
    est_exemple: false,
    est_formation: false,
    numero_piece: `CAI-OND-${numero}`,
    date_operation: '02/03/2026',
    type_operation: 'Vente poissons (tilapia / silure)',
    libelle_operation: libelle,
    mode_paiement: 'Espèces',
    montant_entree: montant,
    montant_sortie: 0,
    statut: 'Validé',
  });
  const snap = snapshot(collab, { caisse_piscicole: [operation('001', 'Vente étang E3', 50_000, 1), operation('002', 'Vente étang E4', 30_000, 1)] });
  const { port } = await startServer(hote, snap);
  const page = await ouvrirCollaborateur(browser, port, '/', { viewport: BUREAU });
  const erreurs = collecterErreurs(page);
  await connexionDirecte(page);
  await ouvrirModule(page, 'module5');
  const liste = page.getByTestId('liste-module5');
  const dialogue = page.getByTestId('modal-conflits-sync');

  // [record, the collaborator's wording, the owner's wording meanwhile, the choice, what the master holds after]
  const cas = [
    ['001', 'Vente étang E3 corrigée', 'Vente étang E3 (maître)', 'conflit-garder-local', 'Vente étang E3 corrigée'],
    ['002', 'Vente étang E4 corrigée', 'Vente étang E4 (maître)', 'conflit-prendre-distant', 'Vente étang E4 (maître)'],
  ] as const;
  const enCours = snap.tables as Record<string, Record<string, unknown>[]>;
  for (const [numero, sienne, celleDuMaitre, choix, retenue] of cas) {
    const montantAvant = enCours.caisse_piscicole.find((r) => r.id === `op-${numero}`)!.montant_entree as number;
    await liste.locator('tbody tr[data-ligne]', { hasText: `CAI-OND-${numero}` }).getByTestId('modifier-ligne-module5').click();
    await page.getByTestId('champ-libelle_operation').fill(sienne);
    // Meanwhile the owner changed the same record: the master now holds version 2.
    enCours.caisse_piscicole = enCours.caisse_piscicole.map((r) => (r.id === `op-${numero}` ? { ...r, libelle_operation: celleDuMaitre, montant_entree: 75_000, version_enregistrement: 2 } : r));
    await pousser(hote, snap);
    await tirer(hote);
    await page.getByTestId('bouton-enregistrer').click();

    await expect(page.getByTestId('message-info-module')).toContainText('Conflit de version détecté (HTTP 409) : choisissez la version à conserver.');
    await expect(dialogue).toBeVisible();
    await expect(dialogue).toContainText('Conflit Wi-Fi (HTTP 409)');
    await expect(dialogue.getByRole('columnheader')).toHaveText(['Champ', 'Ma version locale (v2)', 'Version distante / Maître (v2)']);
    await expect(dialogue.getByRole('row', { name: /Motif & bon/ }).getByRole('cell')).toHaveText([sienne, celleDuMaitre]);
    await expect(dialogue.getByRole('row', { name: /Entrée caisse/ }).getByRole('cell')).toHaveText([String(montantAvant), '75000']);

    await page.getByTestId(choix).click();
    await expect(dialogue).toHaveCount(0);
    // the strip no longer asks to choose: it says what was kept
    const issue = choix === 'conflit-garder-local' ? 'version locale conservée' : 'version distante appliquée';
    await expect(page.getByTestId('message-info-module')).toContainText(`Conflit résolu sur op-${numero} (${issue}).`);
    const { mutations } = await tirer(hote);
    if (choix === 'conflit-garder-local') {
      expect(mutations).toHaveLength(1);
      expect(mutations[0]).toMatchObject({ type: 'upsert', table: 'caisse_piscicole', utilisateur: 'awa', record: { id: `op-${numero}`, libelle_operation: sienne, montant_entree: 50_000, version_enregistrement: 3 } });
      enCours.caisse_piscicole = enCours.caisse_piscicole.map((r) => (r.id === `op-${numero}` ? mutations[0].record! : r));
      await pousser(hote, snap);
    } else {
      expect(mutations).toEqual([]);
    }
    await expect(liste.locator('tbody tr[data-ligne]', { hasText: `CAI-OND-${numero}` })).toContainText(retenue);
  }
  await expect(page.getByTestId('compteur-brouillons-wifi')).toHaveCount(0);
  expect(erreurs.page).toEqual([]);
  expect(erreurs.requetes.filter((r) => !r.endsWith('HTTP 409'))).toEqual([]);
});
