import { useState } from 'react';
import { Dialog } from '../ui/Dialog';
import { EDITEUR } from '../platform/issuer';
import { type DemandeTitre, dialogHeading, placeAndDate, previewStatement, titleHeading } from './title';

interface Props {
  demande: DemandeTitre;
  apprenant: string;
  fermer(): void;
  /** Builds and saves the PDF; resolves when done. */
  telecharger(): Promise<void>;
}

/** The certificate or diploma as it will be printed, with its PDF download. */
export function TitleDialog({ demande, apprenant, fermer: close, telecharger }: Props) {
  const [enCours, setEnCours] = useState(false);
  const start = async () => {
    setEnCours(true);
    try {
      await telecharger();
    } finally {
      setEnCours(false);
    }
  };

  return (
    <Dialog
      titre={dialogHeading(demande)}
      libelle="Titre officiel VELDRA"
      classe="dialogue-titre-officiel"
      testId="dialogue-titre"
      onEchap={close}
      actions={
        <>
          <button type="button" className="btn" onClick={close}>
            Fermer
          </button>
          <button type="button" className="btn btn-primaire" data-testid="telecharger-titre-pdf" disabled={enCours} aria-busy={enCours} onClick={start}>
            Télécharger en PDF officiel
          </button>
        </>
      }
    >
      <div className="titre-apercu">
        <div className="titre-bande" />
        <div className="titre-entete">
          <div>
            <div className="titre-editeur">{EDITEUR.nom}</div>
            <div className="titre-devise">{EDITEUR.devise}</div>
            <div className="titre-meta">{`WhatsApp officiel : ${EDITEUR.whatsappAssistance}`}</div>
          </div>
          <img className="titre-logo" src={EDITEUR.logo} alt="Logo officiel VELDRA" />
          <div className="titre-references">
            <div className="titre-ref">{`Réf. : ${demande.reference}`}</div>
            <div className="titre-meta">{`Réussite : ${demande.dateReussite}`}</div>
            <div className="titre-meta">{`Délivré le : ${demande.dateDelivrance}`}</div>
          </div>
        </div>
        <div className="titre-double-regle" />
        <div className="titre-intitule">{titleHeading(demande)}</div>
        <div className="titre-apprenant">{apprenant}</div>
        <p className="titre-enonce">{previewStatement(demande, apprenant)}</p>
        <div className="titre-signature">
          <div className="titre-lieu">{placeAndDate(demande)}</div>
          <div className="editeur-pour">POUR VELDRA</div>
          <div className="editeur-titre">{EDITEUR.signataireTitre}</div>
          <div className="editeur-visuels">
            <img className="editeur-signature" src={EDITEUR.signature} alt={`Signature de ${EDITEUR.signataireNom}`} />
            <img className="editeur-cachet" src={EDITEUR.cachet} alt={`Cachet ${EDITEUR.nom}`} />
          </div>
          <div className="titre-regle-or" />
          <div className="editeur-nom">{EDITEUR.signataireNom}</div>
        </div>
      </div>
    </Dialog>
  );
}
