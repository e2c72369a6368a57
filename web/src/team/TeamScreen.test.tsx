import { render, screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { useState } from 'react';
import { getDb, TABLES } from '../core/db';
import { freshDatabase } from '../core/dbTestUtil';
import { structureParDefaut } from '../core/identity';
import type { Compte } from '../security/accounts';
import type { Invitation } from '../security/invitations';
import type { ShellContextValue } from '../ui/shellContext';
import { fakeShell, ShellProviders } from '../ui/testShell';
import { TeamScreen } from './TeamScreen';
import type { WifiOwner } from '../sharing/useWifiOwner';
import { statutParDefaut, type StatutServeur } from '../sharing/host';

const proprietaire: Compte = {
  id: 'p',
  identifiant: 'Admin',
  nom_affiche: 'Admin',
  nom_complet: 'Jean Mabiala',
  role: 'proprietaire',
  sel_hex: '',
  pin_hash_hex: '',
  actif: true,
  cree_le: '',
};
const awa: Compte = { ...proprietaire, id: 'a', identifiant: 'awa.k', nom_complet: 'Awa Kouassi', role: 'gestionnaire', premier_acces: false, telephone_whatsapp: '+242 06 111 22 33' };

const shell = fakeShell('proprietaire', { compte: proprietaire, structure: { ...structureParDefaut(), paysCode: 'GA' } });

interface Faux {
  echanges: number;
  basculer: StatutServeur | null;
}

/** Mounts the screen over a Wi-Fi state kept in React state, as the shell keeps it; resolves once the accounts show. */
async function monter(faux: Faux, contexte: ShellContextValue = shell) {
  function Banc() {
    const [invitations, setInvitations] = useState<Invitation[]>([]);
    const [statut, setStatut] = useState<StatutServeur>(statutParDefaut());
    const wifi: WifiOwner = {
      statut,
      invitations,
      versionComptes: 0,
      refus: {},
      definirInvitations: setInvitations,
      basculer: async () => {
        const s = faux.basculer ?? statutParDefaut();
        setStatut(s);
        return { ok: true, message: `Partage Wi-Fi local actif sur ${s.url_base}.`, statut: s };
      },
      revoquerAppareil: async () => ({ ok: true, message: '', statut }),
      echangerMaintenant: async () => {
        faux.echanges++;
      },
    };
    return (
      <ShellProviders value={contexte}>
        <TeamScreen wifi={wifi} />
      </ShellProviders>
    );
  }
  render(<Banc />);
  await screen.findByText('Admin', { selector: 'td > span' });
}

const valeur = (e: HTMLElement) => (e as HTMLInputElement).value;
const message = () => screen.getByTestId('message-equipe').textContent;
type Invoke = (name: string, args?: Record<string, unknown>) => Promise<unknown>;
let invoke: ReturnType<typeof vi.fn<Invoke>>;

beforeEach(async () => {
  await freshDatabase();
  const db = await getDb();
  await db.put(TABLES.comptes, proprietaire);
  await db.put(TABLES.comptes, awa);
  invoke = vi.fn<Invoke>(async () => undefined);
  window.veldraHote = { invoke };
});
afterEach(() => {
  delete window.veldraHote;
  vi.restoreAllMocks();
});

// userEvent types key by key: slow on a loaded machine.
describe('team screen', { timeout: 20_000 }, () => {
  test('form defaults; a refusal keeps the values and shows the combined message', async () => {
    const u = userEvent.setup();
    await monter({ echanges: 0, basculer: null });
    expect(valeur(screen.getByLabelText('N° WhatsApp'))).toBe('+241 ');
    expect(valeur(screen.getByLabelText('Nom Wi-Fi'))).toBe('Wi-Fi Équipe');
    expect(valeur(screen.getByTestId('collab-role'))).toBe('operateur');
    await u.type(screen.getByTestId('collab-nom'), 'Paul');
    await u.type(screen.getByTestId('collab-pin'), '12a3-456');
    expect(valeur(screen.getByTestId('collab-pin'))).toBe('123456');
    await u.click(screen.getByTestId('btn-creer-collab'));
    expect(message()).toBe("Saisissez le nom complet, l'identifiant, un mot de passe initial (6 caractères min.) et un PIN initial à 6 chiffres.");
    expect(valeur(screen.getByTestId('collab-nom'))).toBe('Paul');
  });

  test('the accounts table: badges and actions by role and state', async () => {
    await (await getDb()).put(TABLES.comptes, { ...awa, id: 'b', identifiant: 'bea', actif: false, premier_acces: true });
    await monter({ echanges: 0, basculer: null });
    const ligne = async (id: string) => within(await screen.findByText(id, { selector: 'td > span' })).getByText(id).closest('tr')!;
    const admin = await ligne('Admin');
    expect(admin.textContent).toContain('Propriétaire—ActifMaître');
    expect(within(admin).queryAllByRole('button')).toEqual([]);
    expect((await ligne('awa.k')).textContent).toContain('GestionnairePersonnaliséActifInviter (15 min)Révoquer');
    expect((await ligne('bea')).textContent).toContain('GestionnaireÀ personnaliserRévoquéRéactiver');
  });

  test('re-inviting shows the invitation; copy, WhatsApp; starting sharing rebuilds the displayed link', async () => {
    const u = userEvent.setup();
    const faux = { echanges: 0, basculer: { ...statutParDefaut(), actif: true, url_base: 'http://192.168.1.34:47820/' } };
    await monter(faux);
    const ligne = (await screen.findByText('awa.k', { selector: 'td > span' })).closest('tr')!;
    await u.click(within(ligne).getByRole('button', { name: 'Inviter (15 min)' }));
    const code = (await screen.findByTestId('code-invitation-genere')).textContent!;
    expect(message()).toBe(`Nouvelle invitation 15 minutes générée pour Awa Kouassi : code ${code}.`);
    expect(faux.echanges).toBe(1);
    expect(screen.getByTestId('lien-invitation-genere').textContent).toContain(`${window.location.origin}/rejoindre-equipe?invite=${code}`);
    expect(screen.getByTestId('qr-invitation-wifi').getAttribute('alt')).toBe(`QR Code invitation ${code}`);
    expect(screen.getByText('Scanner pour rejoindre')).toBeTruthy();

    const ecrit = vi.spyOn(navigator.clipboard, 'writeText').mockResolvedValue();
    await u.click(screen.getByRole('button', { name: 'Copier le lien' }));
    expect(ecrit).toHaveBeenLastCalledWith(`${window.location.origin}/rejoindre-equipe?invite=${code}`);
    expect(message()).toBe("Lien d'invitation exact copié dans le presse-papiers.");
    await u.click(screen.getByRole('button', { name: "Copier l'invitation" }));
    expect(ecrit.mock.lastCall![0]).toMatch(/^\*VELDRA \| Invitation à rejoindre l'équipe\*\n\nBonjour \*Awa Kouassi\*,/);
    expect(ecrit.mock.lastCall![0]).toContain('demandez-en une nouvelle à Jean Mabiala.');
    expect(message()).toBe("Message d'invitation copié dans le presse-papiers.");

    ecrit.mockRejectedValue(new Error('refusé'));
    document.execCommand = vi.fn(() => false);
    await u.click(screen.getByRole('button', { name: 'Copier le lien' }));
    expect(message()).toBe('Copie impossible sur cet appareil : sélectionnez le texte et copiez-le à la main.');

    await u.click(screen.getByRole('button', { name: 'Envoyer sur WhatsApp' }));
    await waitFor(() => expect(message()).toBe("WhatsApp s'est ouvert avec votre message : appuyez sur Envoyer dans WhatsApp."));
    const [commande, args] = invoke.mock.lastCall as [string, { url: string }];
    expect(commande).toBe('ouvrir_url_externe');
    expect(args.url.startsWith('https://wa.me/242061112233?text=*VELDRA%20%7C%20Invitation')).toBe(true);

    await u.click(screen.getByTestId('btn-toggle-wifi'));
    await waitFor(() => expect(screen.getByTestId('lien-invitation-genere').textContent).toContain(`http://192.168.1.34:47820/rejoindre-equipe?invite=${code}`));
  });

  test('the full name shows its length and a name over 60 characters is refused, the form kept', async () => {
    const u = userEvent.setup();
    await monter({ echanges: 0, basculer: null });
    const nom = screen.getByTestId('collab-nom');
    expect(screen.getByTestId('collab-nom-longueur').textContent).toBe('0 / 60 caractères');
    await u.click(nom);
    await u.paste('Awa Kouassi');
    expect(screen.getByTestId('collab-nom-longueur').textContent).toBe('11 / 60 caractères');
    await u.clear(nom);
    await u.paste('K'.repeat(306));
    expect(screen.getByTestId('collab-nom-longueur').textContent).toBe('306 / 60 caractères : 246 de trop');
    expect(nom.getAttribute('aria-invalid')).toBe('true');
    await u.type(screen.getByTestId('collab-id'), 'kk');
    await u.type(screen.getByTestId('collab-mdp'), 'bassin1');
    await u.type(screen.getByTestId('collab-pin'), '123456');
    await u.click(screen.getByTestId('btn-creer-collab'));
    expect(message()).toBe('Le nom complet ne peut pas dépasser 60 caractères (306 saisis) : raccourcissez-le.');
    expect(valeur(nom)).toBe('K'.repeat(306));
  });

  test('an owner without a full name signs the invitation with the organisation', async () => {
    const u = userEvent.setup();
    const sansNom = { ...proprietaire, nom_complet: proprietaire.identifiant };
    await monter({ echanges: 0, basculer: null }, { ...shell, compte: sansNom, structure: { ...shell.structure, nomOrganisme: 'Pisciculture Kaba' } });
    const ligne = (await screen.findByText('awa.k', { selector: 'td > span' })).closest('tr')!;
    await u.click(within(ligne).getByRole('button', { name: 'Inviter (15 min)' }));
    const texte = (await screen.findByTestId('bloc-invitation')).textContent!;
    expect(texte).toContain('demandez-en une nouvelle à Pisciculture Kaba.');
    expect(texte).not.toContain('nouvelle à Admin');
  });

  test('checking a code consumes it; checking again is refused', async () => {
    const u = userEvent.setup();
    await monter({ echanges: 0, basculer: null });
    const ligne = (await screen.findByText('awa.k', { selector: 'td > span' })).closest('tr')!;
    await u.click(within(ligne).getByRole('button', { name: 'Inviter (15 min)' }));
    const code = (await screen.findByTestId('code-invitation-genere')).textContent!;
    await u.type(screen.getByTestId('input-rejoindre-code'), `${code}9`);
    expect(valeur(screen.getByTestId('input-rejoindre-code'))).toBe(code);
    await u.click(screen.getByTestId('btn-valider-code'));
    await waitFor(() => expect(message()).toBe(`Invitation ${code} vérifiée et validée pour Awa Kouassi (awa.k). Ce collaborateur peut se connecter.`));
    expect(valeur(screen.getByTestId('input-rejoindre-code'))).toBe('');
    await u.type(screen.getByTestId('input-rejoindre-code'), code);
    await u.click(screen.getByTestId('btn-valider-code'));
    await waitFor(() => expect(message()).toBe('Cette invitation a déjà été utilisée.'));
  });

  test('revoking exchanges at once and turns the row to Réactiver', async () => {
    const u = userEvent.setup();
    const faux = { echanges: 0, basculer: null };
    await monter(faux);
    const ligne = (await screen.findByText('awa.k', { selector: 'td > span' })).closest('tr')!;
    await u.click(within(ligne).getByRole('button', { name: 'Révoquer' }));
    await waitFor(() => expect(message()).toBe('Accès de awa.k révoqué immédiatement.'));
    expect(faux.echanges).toBe(1);
    const apres = (await screen.findByText('awa.k', { selector: 'td > span' })).closest('tr')!;
    await waitFor(() => expect(apres.textContent).toContain('RévoquéRéactiver'));
  });
});
