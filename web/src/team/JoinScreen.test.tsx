import { render, screen } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { describe, expect, it, vi } from 'vitest';
import type { ClientWifi, Corps, Reponse } from '../collaborator/http';
import type { ModeCollaborateur } from '../collaborator/mode';
import { JoinScreen } from './JoinScreen';

const SEL = 'ab'.repeat(16);
const ok = (corps: Corps, statut = 200): Reponse => ({ reseau: true, statut, corps });

function monter(o: { invite?: string; structure?: string; message?: string; rejoindre?: Reponse; sel?: Reponse; login?: Reponse } = {}) {
  const client = {
    info: vi.fn(),
    rejoindre: vi.fn(async () => o.rejoindre ?? { reseau: false as const }),
    sel: vi.fn(async () => o.sel ?? { reseau: false as const }),
    login: vi.fn(async (_c: Corps) => o.login ?? { reseau: false as const }),
    lire: vi.fn(),
    envoyer: vi.fn(),
    deconnexion: vi.fn(),
  } satisfies ClientWifi;
  const mode = {
    detection: { estSecondaire: true, inviteParam: o.invite ?? '', structure_nom: o.structure },
    client,
    deriver: async (t: { secret: string; selHex: string }[]) => t.map((x) => `h(${x.secret})`),
    libelleAppareil: 'Ordinateur Windows',
  } as unknown as ModeCollaborateur;
  const onConnecte = vi.fn();
  render(<JoinScreen mode={mode} messageInitial={o.message ?? ''} onConnecte={onConnecte} />);
  return { client, onConnecte, user: userEvent.setup() };
}

const invitation = (premier: boolean) =>
  ok({ ok: true, identifiant: 'awa', nom_complet: 'Awa Koné', role: 'operateur', premier_acces: premier, a_mot_de_passe: true, sel_hex: SEL });

describe('join screen', () => {
  it('opens on the invitation tab with the digits of the invite value and the handed-over message', () => {
    monter({ invite: '12-34a567', structure: 'Ferme Kaba', message: 'Session révoquée par le Propriétaire.' });
    expect(screen.getByRole('heading').textContent).toBe("Rejoindre l'équipe");
    expect(screen.getByText('VELDRA Ondivo · Ferme Kaba')).toBeTruthy();
    expect((screen.getByTestId('wifi-input-code') as HTMLInputElement).value).toBe('123456');
    expect(screen.getByTestId('erreur-rejoindre').textContent).toBe('Session révoquée par le Propriétaire.');
    expect(screen.getByTestId('onglet-rejoindre-invite').className).toContain('btn-primaire');
  });

  it('without a structure name names the local network; the code field keeps digits only', async () => {
    const { user } = monter();
    expect(screen.getByText("VELDRA Ondivo · Réseau Wi-Fi local de l'équipe")).toBeTruthy();
    await user.type(screen.getByTestId('wifi-input-code'), '4a2-0 7b1234');
    expect((screen.getByTestId('wifi-input-code') as HTMLInputElement).value).toBe('420712');
  });

  it('a valid code for a first access leads to the login tab with the personalisation block', async () => {
    const { user, client } = monter({ invite: '004207', rejoindre: invitation(true) });
    await user.click(screen.getByTestId('btn-verifier-invitation-wifi'));
    expect(client.rejoindre).toHaveBeenCalledWith('004207', 'Ordinateur Windows');
    expect(screen.getByRole('heading').textContent).toBe('Connexion collaborateur');
    expect(screen.getByTestId('info-rejoindre').textContent).toBe(
      'Invitation validée pour Awa Koné. Connectez-vous et personnalisez immédiatement votre mot de passe et votre PIN.',
    );
    const ident = screen.getByTestId('wifi-login-identifiant') as HTMLInputElement;
    expect([ident.value, ident.readOnly]).toEqual(['awa', true]);
    expect(screen.getByText('Mot de passe initial (remis par le Propriétaire) *')).toBeTruthy();
    expect(screen.getByText('Code PIN initial à 6 chiffres *')).toBeTruthy();
    expect(screen.getByTestId('bloc-personnalisation-premier-acces')).toBeTruthy();
    expect(screen.getByTestId('btn-connexion-collaborateur-wifi').textContent).toBe("Enregistrer mes accès et ouvrir l'application");
  });

  it('a refused code shows the master\'s reason and stays on the invitation tab', async () => {
    const { user } = monter({ invite: '004207', rejoindre: ok({ ok: false, erreur: 'Cette invitation a déjà été utilisée.' }, 400) });
    await user.click(screen.getByTestId('btn-verifier-invitation-wifi'));
    expect(screen.getByTestId('erreur-rejoindre').textContent).toBe('Cette invitation a déjà été utilisée.');
    expect(screen.getByTestId('form-rejoindre-code')).toBeTruthy();
  });

  it('the direct login asks the salt route, then signs in with the answer', async () => {
    const connexion = { ok: true, token: 't', compte: { id: 'c', identifiant: 'awa' }, structure: {}, revision: 3 };
    const { user, client, onConnecte } = monter({ sel: ok({ ok: true, sel_hex: SEL, a_mot_de_passe: true, premier_acces: false }), login: ok(connexion) });
    await user.click(screen.getByTestId('onglet-connexion-directe'));
    expect(screen.getByText('Mot de passe personnel *')).toBeTruthy();
    expect(screen.getByText('Code PIN personnel à 6 chiffres *')).toBeTruthy();
    expect(screen.queryByTestId('bloc-personnalisation-premier-acces')).toBeNull();
    await user.type(screen.getByTestId('wifi-login-identifiant'), ' Awa ');
    await user.type(screen.getByTestId('wifi-login-mdp'), 'perso-1');
    await user.type(screen.getByTestId('wifi-login-pin'), '24a6810');
    await user.click(screen.getByTestId('btn-connexion-collaborateur-wifi'));
    expect(client.sel).toHaveBeenCalledWith('awa');
    expect(client.login.mock.calls[0][0]).toMatchObject({ identifiant: 'awa', pin_hash_hex: 'h(246810)', mot_de_passe_hash_hex: 'h(perso-1)', code_invite: '' });
    expect(onConnecte).toHaveBeenCalledWith({ token: 't', compte: { id: 'c', identifiant: 'awa' }, structure: {}, revision: 3 });
  });

  it('a direct login that meets a first access stops and opens the personalisation block', async () => {
    const { user, client } = monter({ sel: ok({ ok: true, sel_hex: SEL, a_mot_de_passe: true, premier_acces: true }) });
    await user.click(screen.getByTestId('onglet-connexion-directe'));
    await user.type(screen.getByTestId('wifi-login-identifiant'), 'awa');
    await user.type(screen.getByTestId('wifi-login-mdp'), 'initial-1');
    await user.type(screen.getByTestId('wifi-login-pin'), '111111');
    await user.click(screen.getByTestId('btn-connexion-collaborateur-wifi'));
    expect(screen.getByTestId('info-rejoindre').textContent).toBe(
      'Premier accès détecté : définissez votre nouveau mot de passe personnel et votre nouveau PIN à 6 chiffres ci-dessous.',
    );
    expect(screen.getByTestId('bloc-personnalisation-premier-acces')).toBeTruthy();
    expect(client.login).not.toHaveBeenCalled();
    // the salt is known now: the next attempt goes straight to the checks
    await user.click(screen.getByTestId('btn-connexion-collaborateur-wifi'));
    expect(screen.getByTestId('erreur-rejoindre').textContent).toBe('Votre nouveau mot de passe personnel doit contenir au moins 6 caractères.');
    expect(client.sel).toHaveBeenCalledTimes(1);
  });

  it('"Connexion directe" forgets the invitation: the identifiant can be typed again and the salt is asked', async () => {
    const { user, client } = monter({ invite: '004207', rejoindre: invitation(false), sel: ok({ ok: false, erreur: "Identifiant collaborateur introuvable sur l'appareil maître." }, 404) });
    await user.click(screen.getByTestId('btn-verifier-invitation-wifi'));
    await user.click(screen.getByTestId('onglet-connexion-directe'));
    const ident = screen.getByTestId('wifi-login-identifiant') as HTMLInputElement;
    expect(ident.readOnly).toBe(false);
    await user.type(screen.getByTestId('wifi-login-mdp'), 'x');
    await user.type(screen.getByTestId('wifi-login-pin'), '123456');
    await user.click(screen.getByTestId('btn-connexion-collaborateur-wifi'));
    expect(client.sel).toHaveBeenCalledWith('awa');
    expect(screen.getByTestId('erreur-rejoindre').textContent).toBe("Identifiant collaborateur introuvable sur l'appareil maître.");
  });

  it('shows the busy texts while the master is asked', async () => {
    let repondre!: (r: Reponse) => void;
    const { user, client } = monter({ invite: '004207' });
    client.rejoindre.mockImplementationOnce(() => new Promise((r) => (repondre = r)));
    await user.click(screen.getByTestId('btn-verifier-invitation-wifi'));
    const bouton = screen.getByTestId('btn-verifier-invitation-wifi') as HTMLButtonElement;
    expect([bouton.textContent, bouton.disabled]).toEqual(['Vérification en cours...', true]);
    repondre(invitation(false));
    expect(await screen.findByTestId('form-connexion-collaborateur')).toBeTruthy();
    expect(screen.getByTestId('btn-connexion-collaborateur-wifi').textContent).toBe("Se connecter à l'équipe");
  });
});
