import { useState } from 'react';
import type { EtatCollab } from './session';
import './collab.css';

interface Props {
  etat: EtatCollab;
  /** Label of the account's role ("Opérateur", ...). */
  libelleRole: string;
  synchroniser(): Promise<void>;
  deconnecter(): void;
}

/** Above the header in collaborator mode: online state, who is signed in, writes waiting. */
export function CollabBanner({ etat, libelleRole, synchroniser, deconnecter }: Props) {
  const [synchro, setSynchro] = useState(false);
  const nom = typeof etat.compte?.nom_complet === 'string' && etat.compte.nom_complet ? etat.compte.nom_complet : String(etat.compte?.identifiant ?? '');
  const n = etat.enAttente.length;
  const start = async () => {
    setSynchro(true);
    try {
      await synchroniser();
    } finally {
      setSynchro(false);
    }
  };
  return (
    <div className={etat.enLigne ? 'bandeau bandeau-wifi' : 'bandeau bandeau-wifi hors-ligne'} data-testid="banniere-wifi-secondaire">
      <span className="bandeau-wifi-statut" data-testid="statut-wifi-secondaire" role="status">
        {etat.enLigne ? 'Connecté au Wi-Fi équipe' : 'Hors ligne (brouillons locaux actifs)'}
        {` · ${nom} (${libelleRole})`}
        {n > 0 && (
          <>
            {' '}
            <strong data-testid="compteur-brouillons-wifi">{`· ${n} opération(s) en attente`}</strong>
          </>
        )}
      </span>
      <span className="bandeau-wifi-actions">
        <button type="button" className="btn" data-testid="btn-sync-wifi-maintenant" onClick={() => void start()} disabled={synchro} aria-busy={synchro}>
          Synchroniser
        </button>
        <button type="button" className="btn" data-testid="btn-deconnexion-wifi" onClick={deconnecter}>
          Déconnexion
        </button>
      </span>
    </div>
  );
}
