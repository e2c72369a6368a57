import { useCallback, useEffect, useRef, useState, useSyncExternalStore, type ReactNode } from 'react';
import { paysParCode } from '../core/countries';
import { openWhatsApp } from '../documents/whatsapp';
import { copierTexte } from '../platform/clipboard';
import { readAccounts, type Compte } from '../security/accounts';
import { CodeCheckCard } from './CodeCheckCard';
import { CollaboratorForm, type ValeursCollaborateur } from './CollaboratorForm';
import { InvitationCard } from './InvitationCard';
import { adresseBase, invitationSigner, lienInvitation, messageInvitation, type Invitation } from '../security/invitations';
import { toggleActive, createCollaborator, reinviter, confirmCode } from './team';
import { TeamAccountsTable } from './TeamAccountsTable';
import './team.css';
import { NOM_APPLICATION } from '../platform/appIdentity';
import { useAccount } from '../ui/shellContext';
import type { WifiOwner } from '../sharing/useWifiOwner';
import type { SessionWifi } from '../sharing/host';
import { PackageRow } from '../packages/PackageRow';
import { subscribeTeamMessage, messageEquipe } from '../merge/teamMessage';
import { WifiOwnerPanel } from '../sharing/WifiOwnerPanel';

export const MESSAGE_LIEN_COPIE = "Lien d'invitation exact copié dans le presse-papiers.";
export const MESSAGE_INVITATION_COPIEE = "Message d'invitation copié dans le presse-papiers.";
export const MESSAGE_COPIE_IMPOSSIBLE = 'Copie impossible sur cet appareil : sélectionnez le texte et copiez-le à la main.';

interface Props {
  wifi: WifiOwner;
  /** Drawn under the collaborators table (the synchronisation package row). */
  sousComptes?: ReactNode;
}

/** "Équipe & Wi-Fi local": Wi-Fi sharing, collaborators, invitations. */
export function TeamScreen({ wifi, sousComptes = <PackageRow /> }: Props) {
  const shell = useAccount();
  const utilisateur = shell.compte.identifiant;
  const [comptes, setComptes] = useState<Compte[]>([]);
  const [message, setMessageTexte] = useState('');
  // Every action's outcome is brought into view: the message box sits at the top, the
  // invitation below the form, and the buttons that produce them may be far down a phone screen.
  const [annonce, setAnnonce] = useState<{ n: number; vers: 'message' | 'invitation' }>({ n: 0, vers: 'message' });
  const boiteMessage = useRef<HTMLDivElement>(null);
  const blocInvitation = useRef<HTMLElement>(null);
  const setMessage = useCallback((texte: string, vers: 'message' | 'invitation' = 'message') => {
    setMessageTexte(texte);
    setAnnonce((a) => ({ n: a.n + 1, vers }));
  }, []);
  useEffect(() => {
    if (annonce.n === 0) return;
    const cible = annonce.vers === 'invitation' ? blocInvitation.current : boiteMessage.current;
    cible?.scrollIntoView?.({ block: annonce.vers === 'invitation' ? 'start' : 'nearest' });
  }, [annonce]);
  // The package row reports through its own store; its outcome shows in this screen's box.
  const messagePaquet = useSyncExternalStore(subscribeTeamMessage, messageEquipe);
  useEffect(() => {
    if (messagePaquet) setMessage(messagePaquet);
  }, [messagePaquet, setMessage]);
  const [occupe, setOccupe] = useState(false);
  const [code, setCode] = useState('');
  const [affichee, setAffichee] = useState<Invitation | null>(null);
  const [form, setForm] = useState<ValeursCollaborateur>(() => ({
    nomComplet: '',
    identifiant: '',
    motDePasse: '',
    pin: '',
    role: 'operateur',
    telephoneWhatsapp: `${paysParCode(shell.structure.paysCode).indicatif} `,
    nomWifi: 'Wi-Fi Équipe',
  }));

  const recharger = useCallback(async () => {
    const r = await readAccounts();
    if (r.ok) setComptes(r.comptes);
    else setMessage(r.message);
  }, [setMessage]);

  useEffect(() => {
    void recharger();
  }, [recharger, wifi.versionComptes]);

  const base = () => adresseBase(wifi.statut, typeof window === 'undefined' ? undefined : window.location);

  // One action at a time: PBKDF2 makes a creation take a moment on a weak machine.
  const agir = async (action: () => Promise<void>) => {
    if (occupe) return;
    setOccupe(true);
    try {
      await action();
    } finally {
      setOccupe(false);
    }
  };

  const create = () =>
    agir(async () => {
      const r = await createCollaborator(form, comptes, { utilisateur, base: base(), invitations: wifi.invitations });
      setMessage(r.message, r.ok ? 'invitation' : 'message');
      if (!r.ok) return;
      wifi.definirInvitations(r.invitations);
      setAffichee(r.invitation);
      setForm((f) => ({ ...f, nomComplet: '', identifiant: '', motDePasse: '', pin: '' }));
      await recharger();
      await wifi.echangerMaintenant();
    });

  const inviter = (c: Compte) =>
    agir(async () => {
      const r = await reinviter(c, { utilisateur, base: base(), invitations: wifi.invitations });
      setMessage(r.message, r.ok ? 'invitation' : 'message');
      if (!r.ok) return;
      wifi.definirInvitations(r.invitations);
      setAffichee(r.invitation);
      await wifi.echangerMaintenant();
    });

  const toggle = (c: Compte) =>
    agir(async () => {
      const r = await toggleActive(c, utilisateur);
      if (r.ok && !r.modifie) return;
      setMessage(r.message);
      if (!r.ok) return;
      await recharger();
      await wifi.echangerMaintenant();
    });

  const check = () =>
    agir(async () => {
      const r = await confirmCode(code, wifi.invitations);
      setMessage(r.message);
      if (!r.ok) return;
      wifi.definirInvitations(r.invitations);
      setCode('');
    });

  const toggleWifi = () =>
    agir(async () => {
      const r = await wifi.basculer(utilisateur);
      setMessage(r.message);
      if (r.ok && r.statut.actif && r.statut.url_base) {
        setAffichee((a) => a && { ...a, lien_local: lienInvitation(r.statut.url_base, a.code) });
      }
    });

  const revoquerAppareil = (s: SessionWifi) =>
    agir(async () => {
      setMessage((await wifi.revoquerAppareil(s, utilisateur)).message);
    });

  const texteInvitation = affichee ? messageInvitation(NOM_APPLICATION, affichee, form.nomWifi, invitationSigner(shell.compte, shell.structure.nomOrganisme)) : '';
  const copier = async (texte: string, reussite: string) => setMessage((await copierTexte(texte)) ? reussite : MESSAGE_COPIE_IMPOSSIBLE);

  return (
    <section className="equipe-ecran" data-testid="ecran-equipe">
      {message && (
        <div className="boite-info" role="status" data-testid="message-equipe" ref={boiteMessage}>
          {message}
        </div>
      )}
      <WifiOwnerPanel statut={wifi.statut} occupe={occupe} basculer={toggleWifi} revoquer={revoquerAppareil} />
      <CollaboratorForm valeurs={form} changer={(v) => setForm((f) => ({ ...f, ...v }))} soumettre={create} occupe={occupe} />
      {affichee && (
        <InvitationCard
          ref={blocInvitation}
          invitation={affichee}
          message={texteInvitation}
          copierLien={() => void copier(affichee.lien_local, MESSAGE_LIEN_COPIE)}
          copierMessage={() => void copier(texteInvitation, MESSAGE_INVITATION_COPIEE)}
          envoyerWhatsApp={() => void openWhatsApp(texteInvitation, affichee.telephone_whatsapp).then((r) => setMessage(r.message))}
        />
      )}
      <CodeCheckCard code={code} changer={setCode} soumettre={() => void check()} />
      <section className="carte" aria-labelledby="eq-comptes-titre">
        <h2 className="carte-titre equipe-titre-tableau" id="eq-comptes-titre">
          Collaborateurs
        </h2>
        <TeamAccountsTable comptes={comptes} refus={wifi.refus} inviter={(c) => void inviter(c)} basculer={(c) => void toggle(c)} occupe={occupe} />
        {sousComptes}
      </section>
    </section>
  );
}
