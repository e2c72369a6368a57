import type { Ref } from 'react';
import { qrCodeDataUrl } from '../lib/qr/encoder';
import { Icon } from '../ui/Icon';
import type { Invitation } from '../security/invitations';

interface Props {
  ref?: Ref<HTMLElement>;
  invitation: Invitation;
  /** The invitation message as it will be sent. */
  message: string;
  copierLien(): void;
  copierMessage(): void;
  envoyerWhatsApp(): void;
}

/** The invitation on display: code, exact link, message, and the link's QR Code on a white plate. */
export function InvitationCard({ ref, invitation, message, copierLien, copierMessage, envoyerWhatsApp }: Props) {
  return (
    <section ref={ref} className="carte equipe-invitation" data-testid="bloc-invitation" aria-label={`Invitation ${invitation.code}`}>
      <div className="equipe-invitation-texte">
        <p className="equipe-ligne">
          Code d'invitation 15 minutes :{' '}
          <code className="equipe-code" data-testid="code-invitation-genere">
            {invitation.code}
          </code>
        </p>
        <p className="equipe-ligne">
          Lien exact :{' '}
          <code className="equipe-lien" data-testid="lien-invitation-genere">
            {invitation.lien_local}
          </code>
        </p>
        <pre className="equipe-message">{message}</pre>
        <div className="equipe-actions">
          <button type="button" className="btn" onClick={copierLien}>
            <Icon cle="copier" />
            Copier le lien
          </button>
          <button type="button" className="btn" onClick={copierMessage}>
            <Icon cle="copier" />
            Copier l'invitation
          </button>
          <button type="button" className="btn btn-primaire" onClick={envoyerWhatsApp}>
            <Icon cle="partage" />
            Envoyer sur WhatsApp
          </button>
        </div>
      </div>
      <figure className="equipe-qr">
        <img src={qrCodeDataUrl(invitation.lien_local, 200)} width={176} height={176} alt={`QR Code invitation ${invitation.code}`} data-testid="qr-invitation-wifi" />
        <figcaption>Scanner pour rejoindre</figcaption>
      </figure>
    </section>
  );
}
