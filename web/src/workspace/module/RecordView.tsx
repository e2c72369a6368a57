import type { ReactNode } from 'react';
import type { ModuleDef, Valeurs } from '../../core/catalogue';
import { estChampMontant } from '../../core/catalogue';
import { shortLabel } from '../../core/fieldLabels';
import { formatMontant } from '../../core/money';
import { StatusBadge } from './Badges';
import { valueText } from './listRules';

interface Props {
  module: ModuleDef;
  record: Valeurs;
  devise: string;
  canWrite: boolean;
  canDelete: boolean;
  onEdit(): void;
  onDelete(): void;
  /** Document actions (WhatsApp, orientation, preview, print, PDF), shown to every role. */
  documents?: ReactNode;
}

const absent = (v: unknown) => v === undefined || v === null || v === '';

/** Read-only view of one record. */
export function RecordView({ module, record, devise, canWrite, canDelete, onEdit, onDelete, documents }: Props) {
  const firstCol = module.colonnes[0];
  const ref = firstCol && !absent(record[firstCol]) ? valueText(record[firstCol]) : valueText(record.id).slice(0, 8);
  const statut = valueText(record.statut);
  return (
    <section className="carte mod-fiche" data-testid={`fiche-${module.id}`} aria-label={`Fiche ${module.objetCentral}`}>
      <div className="mod-fiche-tete">
        <div>
          <h3 className="carte-titre">{`Fiche ${module.objetCentral} — ${ref}`}</h3>
          <div className="texte-attenue">{`Version ${valueText(record.version_enregistrement) || '1'}`}</div>
        </div>
        {statut.trim() ? <StatusBadge statut={statut} /> : null}
      </div>
      <dl className="mod-fiche-grille">
        {module.champs.map((f) => {
          const v = record[f.cle];
          const money = estChampMontant(f.cle, f.type);
          const text = money ? formatMontant(absent(v) ? 0 : v, devise) : absent(v) ? '—' : valueText(v);
          const wide = f.type === 'textarea' || text.length > 26;
          return (
            <div key={f.cle} className={wide ? 'mod-fiche-item mod-fiche-large' : 'mod-fiche-item'}>
              <dt>{shortLabel(f, devise)}</dt>
              <dd>{f.type === 'statut' && !absent(v) ? <StatusBadge statut={text} /> : text}</dd>
            </div>
          );
        })}
      </dl>
      {canWrite || canDelete || documents ? (
        <div className="mod-fiche-actions">
          {canDelete ? (
            <button type="button" className="btn btn-destructif" data-testid={`supprimer-fiche-${module.id}`} onClick={onDelete}>
              Supprimer
            </button>
          ) : null}
          {canWrite ? (
            <button type="button" className="btn btn-primaire" data-testid={`modifier-fiche-${module.id}`} onClick={onEdit}>
              Modifier
            </button>
          ) : null}
          {documents}
        </div>
      ) : null}
    </section>
  );
}
