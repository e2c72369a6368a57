import type { ModuleDef } from '../../core/catalogue';
import { formatMontant } from '../../core/money';
import { FILTRE_TOUS } from './listRules';
import type { ListView } from './useListView';

interface Props {
  module: ModuleDef;
  list: ListView;
  devise: string;
  canWrite: boolean;
  onAdd(): void;
}

/** Indicator cards over the displayed list, then search, status filter and the add button. */
export function ListControls({ module, list, devise, canWrite, onAdd }: Props) {
  const statusField = module.champs.find((c) => c.type === 'statut');
  return (
    <>
      <div className="mod-indicateurs">
        {list.indicators.map((ind) => (
          <div className="mod-indicateur" key={ind.libelle}>
            <div className="mod-indicateur-libelle">{ind.libelle}</div>
            <div className="mod-indicateur-valeur">{ind.estMontant ? formatMontant(ind.valeur, devise) : String(ind.valeur)}</div>
          </div>
        ))}
      </div>

      <div className="mod-barre-liste">
        <input
          type="search"
          className="ctl-saisie mod-recherche"
          placeholder="Rechercher…"
          aria-label={`Rechercher dans ${module.nom}`}
          data-testid={`recherche-${module.id}`}
          value={list.recherche}
          onChange={(e) => list.changeSearch(e.target.value)}
        />
        {statusField?.options?.length ? (
          <select className="ctl-saisie mod-filtre" aria-label="Filtrer par statut" data-testid={`filtre-${module.id}`} value={list.filtreStatut} onChange={(e) => list.changeFilter(e.target.value)}>
            <option value={FILTRE_TOUS}>Tous</option>
            {statusField.options.map((o) => (
              <option key={o} value={o}>
                {o}
              </option>
            ))}
          </select>
        ) : null}
        {canWrite ? (
          <button type="button" className="btn btn-primaire mod-ajouter" aria-label={`Ajouter ${module.objetCentral}`} data-testid={`ajouter-${module.id}`} onClick={onAdd}>
            +
          </button>
        ) : null}
      </div>
    </>
  );
}
