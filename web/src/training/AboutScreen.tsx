import { NOM_APPLICATION, OBJET_APPLICATION, VERSION_PUBLIQUE } from '../platform/appIdentity';
import { EDITEUR } from '../platform/issuer';
import './about.css';

/** Who makes the application, its version and its purpose. */
export function AboutScreen() {
  return (
    <section className="carte" data-testid="ecran-apropos">
      <div className="apropos-tete">
        <img className="apropos-icone" src="icon-256.png" alt="" />
        <span className="puce-logo">
          <img src={EDITEUR.logo} alt={`Logo ${EDITEUR.nom}`} />
        </span>
        <div>
          <h2 className="carte-titre">{`À propos — ${NOM_APPLICATION}`}</h2>
          <div className="apropos-version">{`Version publique ${VERSION_PUBLIQUE}`}</div>
        </div>
      </div>
      <p>{OBJET_APPLICATION}</p>
      <p>
        <strong>Version publique :</strong> {VERSION_PUBLIQUE}
        <br />
        <strong>Assistance officielle VELDRA (WhatsApp) :</strong> {EDITEUR.whatsappAssistance}
        <br />
        <strong>Portail officiel :</strong> {EDITEUR.portail}
      </p>
      <hr className="regle" />
      <div className="carte-editeur">
        <div className="editeur-etiquette">Éditeur officiel</div>
        <p className="editeur-devise">{EDITEUR.devise}</p>
        <div className="editeur-bloc">
          <div className="editeur-pour">POUR VELDRA</div>
          <div className="editeur-titre">{EDITEUR.signataireTitre}</div>
          <div className="editeur-visuels">
            <img className="editeur-signature" src={EDITEUR.signature} alt={`Signature de ${EDITEUR.signataireNom}`} />
            <img className="editeur-cachet" src={EDITEUR.cachet} alt={`Cachet ${EDITEUR.nom}`} />
          </div>
          <div className="editeur-regle" />
          <div className="editeur-nom">{EDITEUR.signataireNom}</div>
        </div>
      </div>
    </section>
  );
}
