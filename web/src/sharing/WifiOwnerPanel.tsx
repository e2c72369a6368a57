import { roleLabel } from '../core/roles';
import { Icon } from '../ui/Icon';
import type { SessionWifi, StatutServeur } from './host';

const deux = (n: number) => String(n).padStart(2, '0');

/** Local time of an instant in milliseconds, "14:35:02". */
export function heureActivite(ms: number): string {
  const d = new Date(ms);
  return Number.isFinite(d.getTime()) ? `${deux(d.getHours())}:${deux(d.getMinutes())}:${deux(d.getSeconds())}` : '';
}

interface Props {
  statut: StatutServeur;
  occupe: boolean;
  basculer(): void;
  revoquer(s: SessionWifi): void;
}

/** The first card of the team screen: the Wi-Fi server, its toggle and the connected devices. */
export function WifiOwnerPanel({ statut, occupe, basculer, revoquer }: Props) {
  const n = statut.sessions.length;
  return (
    <section className="carte" aria-labelledby="eq-wifi-titre">
      <div className="equipe-panneau-tete">
        <div className="equipe-panneau-texte">
          <h2 className="carte-titre" id="eq-wifi-titre">
            Partage Wi-Fi local multi-appareils
          </h2>
          <p className="texte-attenue">
            Transformez cet appareil maître en serveur Wi-Fi local (zéro cloud). Vos collaborateurs se connectent via leur navigateur ou QR Code sur le même
            réseau Wi-Fi.
          </p>
        </div>
        <div className="equipe-panneau-etat">
          <span className={`equipe-badge ${statut.actif ? 'equipe-badge-vert' : 'equipe-badge-gris'}`} data-testid="badge-serveur-wifi">
            {statut.actif ? `Actif · ${statut.url_base}` : 'Serveur Wi-Fi arrêté'}
          </span>
          <button
            type="button"
            className={statut.actif ? 'btn btn-destructif' : 'btn btn-primaire'}
            data-testid="btn-toggle-wifi"
            disabled={occupe}
            onClick={basculer}
          >
            <Icon cle="equipe" />
            {statut.actif ? 'Arrêter le partage Wi-Fi' : 'Activer le partage Wi-Fi local'}
          </button>
        </div>
      </div>
      {statut.actif && (
        <div className="equipe-appareils">
          <h3 className="equipe-sous-titre">{`Appareils secondaires connectés (${n})`}</h3>
          {n === 0 ? (
            <p className="texte-attenue">
              Aucun collaborateur connecté pour le moment. Créez un collaborateur ci-dessous et partagez-lui son QR Code ou son lien d'invitation (15 min).
            </p>
          ) : (
            <div className="tableau-cadre" tabIndex={0} role="region" aria-label="Appareils secondaires connectés">
              <table className="tableau tableau-cartes">
                <thead>
                  <tr>
                    <th scope="col">Collaborateur</th>
                    <th scope="col">Rôle</th>
                    <th scope="col">Appareil</th>
                    <th scope="col" className="equipe-centre">
                      Dernière activité
                    </th>
                    <th scope="col" className="equipe-centre">
                      Action
                    </th>
                  </tr>
                </thead>
                <tbody>
                  {statut.sessions.map((s) => (
                    <tr key={s.token}>
                      <td data-libelle="Collaborateur">
                        <span className="equipe-texte-libre">{`${s.nom_complet} (${s.identifiant})`}</span>
                      </td>
                      <td data-libelle="Rôle">{roleLabel(s.role)}</td>
                      <td data-libelle="Appareil">
                        <span className="equipe-texte-libre">{s.device_label}</span>
                      </td>
                      <td className="equipe-centre mono" data-libelle="Dernière activité">{heureActivite(s.derniere_activite_ms)}</td>
                      <td className="equipe-centre" data-libelle="Action">
                        <button type="button" className="btn btn-destructif" onClick={() => revoquer(s)}>
                          Révoquer cet appareil
                        </button>
                      </td>
                    </tr>
                  ))}
                </tbody>
              </table>
            </div>
          )}
        </div>
      )}
    </section>
  );
}
