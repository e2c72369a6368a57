// The conflict dialog, shown over any screen while conflicts are pending: the
// first one, field by field, and the choice of the version to keep.

import { useEffect, useRef, useState, useSyncExternalStore } from 'react';
import { Dialog } from '../ui/Dialog';
import { Icon } from '../ui/Icon';
import { useAccount } from '../ui/shellContext';
import { useSingleRun } from '../ui/useSingleRun';
import { vueConflit } from './conflictRows';
import {
  subscribeConflicts,
  announceConflictOutcome,
  conflitsEnAttente,
  removeFirstConflict,
  clearConflicts,
  type ConflitEnAttente,
} from './pendingConflicts';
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

/** The next conflict's buttons wait this long: the second click of a double click must not settle it. */
const DELAI_ARMEMENT_MS = 700;

export const messageReport = (n: number): string =>
  `${n} conflit(s) reporté(s) sans choix de version : refaites le même échange pour les arbitrer.`;

export function ConflictDialog({ resoudre, signaler: report = announceToTeam }: Props) {
  const s = useAccount();
  const conflits = useSyncExternalStore(subscribeConflicts, conflitsEnAttente);
  const [erreur, setErreur] = useState('');
  const [issue, setIssue] = useState('');
  const [arme, setArme] = useState(true);
  const region = useRef<HTMLDivElement>(null);
  const premier: ConflitEnAttente | undefined = conflits[0];

  const { run: choose, running: occupe } = useSingleRun(async (choix: ChoixConflit) => {
    if (!premier || !arme) return;
    setErreur('');
    const r = resoudre ? await resoudre(premier, choix) : await resoudreConflit(premier, choix, s.compte.identifiant || 'proprietaire');
    if (!r.ok) {
      setErreur(r.message);
      return;
    }
    await s.recompter();
    report(r.message);
    announceConflictOutcome(r.message);
    setIssue(r.message);
    setArme(false);
    if (conflitsEnAttente()[0] === premier) removeFirstConflict();
  });

  useEffect(() => {
    if (arme) return;
    const t = window.setTimeout(() => setArme(true), DELAI_ARMEMENT_MS);
    return () => window.clearTimeout(t);
  }, [arme]);

  // a new conflict brings the reader back to its comparison table; an empty list starts afresh
  useEffect(() => {
    if (!premier) setIssue('');
    else if (issue) region.current?.focus();
  }, [premier, issue]);

  if (!premier) return null;
  const vue = vueConflit(premier, conflits.length);
  const inerte = occupe || !arme;

  const reporter = () => {
    const n = conflitsEnAttente().length;
    clearConflicts();
    setIssue('');
    const texte = messageReport(n);
    report(texte);
    announceConflictOutcome(texte);
  };

  return (
    <Dialog
      titre={vue.titre}
      libelle="Résolution de conflit de synchronisation"
      classe="dialogue-conflits"
      testId="modal-conflits-sync"
      onEchap={() => !occupe && reporter()}
      actionTitre={
        <button type="button" className="btn btn-discret conflit-reporter" disabled={occupe} onClick={reporter}>
          <Icon cle="fermer" taille={16} />
          Reporter
        </button>
      }
      actions={
        <>
          <button type="button" className="btn" data-testid="conflit-prendre-distant" disabled={inerte} onClick={() => void choose('distant')}>
            <Icon cle="importer" taille={16} />
            Prendre la version distante
          </button>
          <button type="button" className="btn btn-primaire" data-testid="conflit-garder-local" disabled={inerte} onClick={() => void choose('local')}>
            <Icon cle="check" taille={16} />
            Garder ma version locale
          </button>
        </>
      }
    >
      {issue ? (
        <p className="boite-info conflit-issue" role="status" data-testid="conflit-issue">
          {issue} Conflit suivant :
        </p>
      ) : null}
      <p className="conflit-contexte">
        Module : <strong>{vue.nomModule}</strong> · Fiche <span className="mono">{vue.idCourt}</span> ·{' '}
        <span className="badge badge-ambre">{vue.badge}</span>
      </p>
      <p className="texte-attenue">
        Cette fiche a été modifiée en parallèle sur deux appareils. Comparez les champs ci-dessous et choisissez la version à
        conserver : aucune donnée n'est écrasée silencieusement.
      </p>
      <div ref={region} className="tableau-cadre conflit-tableau" role="region" aria-label="Comparaison des deux versions" tabIndex={0} data-autofocus>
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
