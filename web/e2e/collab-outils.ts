// Shared steps of the collaborator's browser tests: a master device (the real
// host's Wi-Fi server, driven over --bridge-stdio) holding an invited
// collaborator, and a collaborator's page on a non-loopback name.
import { expect, type Browser, type BrowserContextOptions, type Page } from '@playwright/test';
import { pbkdf2Sync, randomBytes, randomUUID } from 'node:crypto';
import type { HotePontStdio } from './fixtures';
import { LAN_HOST } from './host-env';

export const CODE = '004207';
export const MDP_INITIAL = 'initial-1';
export const PIN_INITIAL = '111111';
export const MDP_PERSO = 'perso-Awa-2026';
export const PIN_PERSO = '246810';

const hash = (secret: string, sel: string) => pbkdf2Sync(secret, Buffer.from(sel, 'hex'), 600_000, 32, 'sha256').toString('hex');

export interface Collaborateur {
  id: string;
  identifiant: string;
  nom_complet: string;
  role: string;
  premier_acces: boolean;
  actif: boolean;
  [cle: string]: unknown;
}

/** A collaborator account as the owner's team screen creates it (hashes of Node's own PBKDF2). */
export function compteCollaborateur(o: { identifiant?: string; role?: string; premierAcces?: boolean; mdp?: string; pin?: string } = {}): Collaborateur {
  const sel = randomBytes(16).toString('hex');
  const identifiant = o.identifiant ?? 'awa';
  return {
    id: randomUUID(),
    identifiant,
    nom_affiche: identifiant,
    nom_complet: 'Awa Koné',
    role: o.role ?? 'operateur',
    sel_hex: sel,
    pin_hash_hex: hash(o.pin ?? PIN_INITIAL, sel),
    mot_de_passe_hash_hex: hash(o.mdp ?? MDP_INITIAL, sel),
    actif: true,
    premier_acces: o.premierAcces ?? true,
    telephone_whatsapp: '',
    cree_le: new Date().toISOString(),
  };
}

/** The snapshot the owner's front end pushes: identity, accounts, one invitation, the five tables. */
export function snapshot(collab: Collaborateur, tables: Record<string, unknown[]> = {}, o: { code?: string } = {}): Record<string, unknown> {
  const maintenant = Date.now();
  return {
    app_nom: 'VELDRA Ondivo',
    app_version: '1.0.1',
    identifiant_paquet: 'com.veldra.ondivo',
    structure: { nomOrganisme: 'Ferme piscicole Kaba', paysCode: 'CG', devise: 'FCFA' },
    comptes: [
      { id: randomUUID(), identifiant: 'proprietaire', nom_affiche: 'proprietaire', nom_complet: 'Paul Kaba', role: 'proprietaire', sel_hex: '00', pin_hash_hex: '00', actif: true, cree_le: new Date().toISOString() },
      collab,
    ],
    invitations: [
      {
        code: o.code ?? CODE,
        collaborateur_id: collab.id,
        identifiant: collab.identifiant,
        nom_complet: collab.nom_complet,
        telephone_whatsapp: '',
        lien_local: `http://${LAN_HOST}/rejoindre-equipe?invite=${o.code ?? CODE}`,
        cree_le: new Date(maintenant).toISOString(),
        expire_le: new Date(maintenant + 900_000).toISOString(),
        expire_le_ms: maintenant + 900_000,
        statut: 'active',
      },
    ],
    tables: { ventes_piscicoles: [], etangs_bassins: [], stocks_piscicoles: [], clients_partenaires: [], caisse_piscicole: [], ...tables },
    tombstones: [],
  };
}

export interface StatutServeur {
  actif: boolean;
  ip: string;
  port: number;
  url_base: string;
}

/** Starts the Wi-Fi server of `hote` with a snapshot. */
export async function startServer(hote: HotePontStdio, snap: Record<string, unknown>): Promise<StatutServeur> {
  const texte = (await hote.invoke('demarrer_serveur_wifi', { port: 0, snapshotJson: JSON.stringify(snap) })) as string;
  const statut = JSON.parse(texte) as StatutServeur;
  expect(statut.actif).toBe(true);
  return statut;
}

export async function pousser(hote: HotePontStdio, snap: Record<string, unknown>): Promise<void> {
  await hote.invoke('maj_snapshot_wifi', { snapshotJson: JSON.stringify(snap) });
}

export interface Mutation {
  op_uuid: string;
  type: string;
  table: string;
  record?: Record<string, unknown>;
  id?: string;
  utilisateur: string;
}

export interface RapportTirage {
  mutations: Mutation[];
  comptes_maj: Collaborateur[] | null;
  invitations_maj: Record<string, unknown>[] | null;
  sessions: { token: string; device_label: string; identifiant: string }[];
  revision: number;
}

export async function tirer(hote: HotePontStdio): Promise<RapportTirage> {
  return JSON.parse((await hote.invoke('tirer_mutations_wifi', {})) as string) as RapportTirage;
}

/** The collaborator's address: a LAN-like name, so the page is no secure context. */
export const adresseLan = (port: number, chemin = '/') => `http://${LAN_HOST}:${port}${chemin}`;

/** A new browser (context) for the collaborator, its page open on `chemin`. */
export async function ouvrirCollaborateur(browser: Browser, port: number, chemin: string, options: BrowserContextOptions = {}): Promise<Page> {
  const contexte = await browser.newContext({ locale: 'fr-FR', ...options });
  const page = await contexte.newPage();
  await page.goto(adresseLan(port, chemin));
  return page;
}

/** From the join screen with the code filled: validates it, then the first access with personal secrets. */
export async function premierAcces(page: Page): Promise<void> {
  await page.getByTestId('btn-verifier-invitation-wifi').click();
  await expect(page.getByTestId('info-rejoindre')).toHaveText(
    'Invitation validée pour Awa Koné. Connectez-vous et personnalisez immédiatement votre mot de passe et votre PIN.',
  );
  await page.getByTestId('wifi-login-mdp').fill(MDP_INITIAL);
  await page.getByTestId('wifi-login-pin').fill(PIN_INITIAL);
  await page.getByTestId('wifi-new-mdp').fill(MDP_PERSO);
  await page.getByTestId('wifi-new-mdp-confirm').fill(MDP_PERSO);
  await page.getByTestId('wifi-new-pin').fill(PIN_PERSO);
  await page.getByTestId('wifi-new-pin-confirm').fill(PIN_PERSO);
  await page.getByTestId('btn-connexion-collaborateur-wifi').click();
  await expect(page.getByTestId('accueil')).toBeVisible({ timeout: 30_000 });
}

/** A personalised account signs in through "Connexion directe". */
export async function connexionDirecte(page: Page, o: { identifiant?: string; mdp?: string; pin?: string } = {}): Promise<void> {
  await page.getByTestId('onglet-connexion-directe').click();
  await page.getByTestId('wifi-login-identifiant').fill(o.identifiant ?? 'awa');
  await page.getByTestId('wifi-login-mdp').fill(o.mdp ?? MDP_PERSO);
  await page.getByTestId('wifi-login-pin').fill(o.pin ?? PIN_PERSO);
  await page.getByTestId('btn-connexion-collaborateur-wifi').click();
  await expect(page.getByTestId('accueil')).toBeVisible({ timeout: 30_000 });
}

/** Creates one cash-book record through the workspace form (desktop widths). */
export async function saisirOperation(page: Page, libelle: string, montant = '1000'): Promise<void> {
  await page.getByTestId('ajouter-module5').click();
  await page.getByTestId('champ-libelle_operation').fill(libelle);
  await page.getByTestId('champ-montant_entree').fill(montant);
  await page.getByTestId('champ-montant_sortie').fill('0');
  await page.getByTestId('bouton-enregistrer').click();
  // the form closes once the write is answered (sent or queued)
  await expect(page.getByTestId('champ-libelle_operation')).toHaveCount(0, { timeout: 15_000 });
}
