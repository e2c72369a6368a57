import type { ReactNode } from 'react';
import type { Compte } from '../security/accounts';
import { roleLabel } from '../core/roles';

interface Props {
  comptes: readonly Compte[];
  /** Sign-ins refused over the last hour, per identifiant (from the Wi-Fi server). */
  refus?: Readonly<Record<string, number>>;
  inviter(c: Compte): void;
  basculer(c: Compte): void;
  occupe: boolean;
}

const badge = (couleur: 'vert' | 'orange' | 'rouge', texte: string) => <span className={`equipe-badge equipe-badge-${couleur}`}>{texte}</span>;

function premierAcces(c: Compte): ReactNode {
  if (c.role === 'proprietaire') return '—';
  return c.premier_acces === true ? badge('orange', 'À personnaliser') : badge('vert', 'Personnalisé');
}

function actions(c: Compte, p: Props): ReactNode {
  if (c.role === 'proprietaire') return <span className="texte-attenue">Maître</span>;
  if (c.actif !== true) {
    return (
      <button type="button" className="btn" disabled={p.occupe} onClick={() => p.basculer(c)}>
        Réactiver
      </button>
    );
  }
  return (
    <span className="equipe-boutons-ligne">
      <button type="button" className="btn" disabled={p.occupe} onClick={() => p.inviter(c)}>
        Inviter (15 min)
      </button>
      <button type="button" className="btn btn-destructif" disabled={p.occupe} onClick={() => p.basculer(c)}>
        Révoquer
      </button>
    </span>
  );
}

function refusRecents(c: Compte, refus: Readonly<Record<string, number>> | undefined): ReactNode {
  const n = refus?.[c.identifiant.trim().toLowerCase()] ?? 0;
  if (n <= 0) return null;
  return (
    <span className="equipe-refus" data-testid="refus-connexion">
      {n === 1 ? '1 tentative refusée' : `${n} tentatives refusées`} dans la dernière heure
    </span>
  );
}

/** One row per account: role, first access, status and the owner's actions. */
export function TeamAccountsTable(p: Props) {
  return (
    <div className="tableau-cadre" tabIndex={0} role="region" aria-label="Comptes de l'équipe">
      <table className="tableau tableau-cartes">
        <thead>
          <tr>
            <th scope="col">Identifiant</th>
            <th scope="col">Nom</th>
            <th scope="col">Rôle</th>
            <th scope="col">Premier accès</th>
            <th scope="col">Statut</th>
            <th scope="col">Actions</th>
          </tr>
        </thead>
        <tbody>
          {p.comptes.map((c) => (
            <tr key={c.id} data-identifiant={c.identifiant}>
              <td className="mono" data-libelle="Identifiant">
                <span className="equipe-texte-libre">{c.identifiant}</span>
              </td>
              <td data-libelle="Nom">
                <span className="equipe-texte-libre">{c.nom_complet}</span>
              </td>
              <td data-libelle="Rôle">{roleLabel(c.role)}</td>
              <td data-libelle="Premier accès">{premierAcces(c)}</td>
              <td data-libelle="Statut">
                {c.actif === true ? badge('vert', 'Actif') : badge('rouge', 'Révoqué')}
                {refusRecents(c, p.refus)}
              </td>
              <td data-libelle="Actions">{actions(c, p)}</td>
            </tr>
          ))}
        </tbody>
      </table>
    </div>
  );
}
