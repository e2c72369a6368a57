// The team screen "Équipe & Wi-Fi local": its message box and the package
// row. Accounts, invitations and the Wi-Fi panel join it from the team side.

import { useSyncExternalStore } from 'react';
import { PackageRow } from './PackageRow';
import { abonnerMessageEquipe, messageEquipe } from './teamMessage';

export function TeamScreen() {
  const message = useSyncExternalStore(abonnerMessageEquipe, messageEquipe);
  return (
    <section data-testid="ecran-equipe" className="ecran-equipe">
      <h1 className="visuellement-cache">Équipe &amp; Wi-Fi local</h1>
      {message && (
        <div className="boite-info" role="status" data-testid="message-equipe">
          <span>{message}</span>
        </div>
      )}
      <div className="carte">
        <h2 className="carte-titre">Synchronisation par fichier</h2>
        <p className="texte-attenue">
          Sans réseau commun, échangez vos fiches par un paquet .json : exportez-le ici, importez-le sur l'autre appareil.
        </p>
        <PackageRow />
      </div>
    </section>
  );
}
