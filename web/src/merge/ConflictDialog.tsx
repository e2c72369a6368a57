// The conflict dialog, shown over any screen while conflicts are pending: the
// first one, field by field, and the choice of the version to keep.

import { useState, useSyncExternalStore } from 'react';
import { Dialog } from '../ui/Dialog';
import { Icon } from '../ui/Icon';
import { useShell } from '../ui/shellContext';
import { vueConflit } from './conflictRows';
import { subscribeConflicts, conflitsEnAttente, removeFirstConflict, clearConflicts, type ConflitEnAttente } from './pendingConflicts';
import { resoudreConflit, type ChoixConflit } from './resolveConflict';
import { announceToTeam } from './teamMessage';
import '../ui/sync.css';

/** How a choice is carried out; the master device writes it (collaborator mode brings its own). */
export type Resolveur = (conflit: ConflitEnAttente, choix: ChoixConflit) => Promise<{ ok: boolean; message: string }>;

interface Props {
  resoudre?: Resolveur;
  /** Where the outcome is told; the team screen's message box by default. */
  signaler?(message: string): void;
}

export function ConflictDialog({ resoudre, signaler: report = announceToTeam }: Props) {
  const s = useShell();
  const conflits = useSyncExternalStore(subscribeConflicts, conflitsEnAttente);
  const [occupe, setOccupe] = useState(false);
  const [erreur, setErreur] = useState('');
  if (conflits.length === 0) return null;
  const premier = conflits[0];
  const vue = vueConflit(premier, conflits.length);

  const choose = async (choix: ChoixConflit) => {
    setOccupe(true);
    setErreur('');
    const r = resoudre ? await resoudre(premier, choix) : await resoudreConflit(premier, choix, s.compte.identifiant || 'proprietaire');
    setOccupe(false);
    if (!r.ok) {
      setErreur(r.message);
      return;
    }
    await s.recompter();
    report(r.message);
    if (conflitsEnAttente()[0] === premier) removeFirstConflict();
  };

  return (
    <Dialog
      titre={vue.titre}
      libelle="Résolution de conflit de synchronisation"
      classe="dialogue-conflits"
      testId="modal-conflits-sync"
      onEchap={() => !occupe && clearConflicts()}
      actionTitre={
        <button type="button" className="btn btn-discret" disabled={occupe} onClick={clearConflicts}>
          <Icon cle="fermer" taille={16} />
          Reporter
        </button>
      }
      actions={
        <>
          <button type="button" className="btn" data-testid="conflit-prendre-distant" disabled={occupe} onClick={() => choose('distant')}>
            <Icon cle="importer" taille={16} />
            Prendre la version distante
          </button>
          <button type="button" className="btn btn-primaire" data-testid="conflit-garder-local" disabled={occupe} onClick={() => choose('local')}>
            <Icon cle="check" taille={16} />
            Garder ma version locale
          </button>
        </>
      }
    >
      <p className="conflit-contexte">
        Module : <strong>{vue.nomModule}</strong> · Fiche <span className="mono">{vue.idCourt}</span> ·{' '}
        <span className="badge badge-ambre">{vue.badge}</span>
      </p>
      <p className="texte-attenue">
        Cette fiche a été modifiée en parallèle sur deux appareils. Comparez les champs ci-dessous et choisissez la version à
        conserver : aucune donnée n'est écrasée silencieusement.
      </p>
      <div className="tableau-cadre conflit-tableau" role="region" aria-label="Comparaison des deux versions" tabIndex={0} data-autofocus>
        <table className="tableau">
          <thead>
            <tr>
              <th scope="col">Champ</th>
              <th scope="col">{vue.colonneLocale}</th>
              <th scope="col">{vue.colonneDistante}</th>
            </tr>
          </thead>
          <tbody>
            {vue.lignes.map((l) => (
              <tr key={l.cle} className={l.differe ? 'ligne-differente' : undefined}>
                <th scope="row">{l.libelle}</th>
                <td>{l.local}</td>
                <td>{l.distant}</td>
              </tr>
            ))}
          </tbody>
        </table>
      </div>
      {erreur && (
        <p className="message-erreur" role="alert">
          {erreur}
        </p>
      )}
    </Dialog>
  );
}
