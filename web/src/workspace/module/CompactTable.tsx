import { useRef } from 'react';
import type { ModuleDef, SensTri, Valeurs } from '../../core/catalogue';
import { formatMontant } from '../../documents/money';
import { ExampleBadge, StatusBadge } from './Badges';
import { columnTotal, recordLabel, type CompactColumn } from './compact';
import { valueText } from './listRules';
import { useWindowedRows } from './useWindowedRows';

interface Props {
  module: ModuleDef;
  columns: readonly CompactColumn[];
  rows: readonly Valeurs[];
  devise: string;
  selection: ReadonlySet<string>;
  triColonne: string | null;
  triSens: SensTri;
  onToggleAll(): void;
  onToggle(id: string): void;
  onSort(cle: string): void;
  onOpen(r: Valeurs): void;
  onMenu(r: Valeurs): void;
}

const idOf = (r: Valeurs) => valueText(r.id);

/** Phone list: three columns, a row menu and the totals footer. */
export function CompactTable(p: Props) {
  const body = useRef<HTMLTableSectionElement>(null);
  const win = useWindowedRows(p.rows.length, body, 44);
  const allSelected = p.rows.length > 0 && p.rows.every((r) => p.selection.has(idOf(r)));
  const hasMoney = p.columns.some((c) => c.money);
  const visible = p.rows.slice(win.start, win.end);

  return (
    <div className="mod-table-cadre mod-compact-cadre">
      <table className="mod-table mod-compact" data-testid={`liste-${p.module.id}`}>
        <thead>
          <tr>
            <th className="mod-col-case">
              <input type="checkbox" aria-label="Tout sélectionner" checked={allSelected} onChange={p.onToggleAll} />
            </th>
            {p.columns.map((c) => {
              const sorted = p.triColonne === c.field.cle;
              return (
                <th key={c.field.cle} style={{ textAlign: c.align }} aria-sort={sorted ? (p.triSens === 'asc' ? 'ascending' : 'descending') : undefined}>
                  <button type="button" className="mod-entete-bouton" onClick={() => p.onSort(c.field.cle)}>
                    {c.label}
                    {sorted ? (p.triSens === 'asc' ? ' ▲' : ' ▼') : ''}
                  </button>
                </th>
              );
            })}
            <th className="mod-col-menu">
              <span className="visuellement-cache">Actions</span>
            </th>
          </tr>
        </thead>
        <tbody ref={body}>
          {win.windowed && win.start > 0 ? <tr aria-hidden="true" className="mod-espaceur" style={{ height: win.start * win.rowHeight }} /> : null}
          {visible.map((r, i) => {
            const id = idOf(r);
            const index = win.start + i;
            const label = recordLabel(r);
            return (
              <tr key={id || index} data-ligne={index + 1} className={p.selection.has(id) ? 'mod-ligne-choisie' : undefined}>
                <td className="mod-col-case">
                  <input type="checkbox" aria-label={`Sélectionner ${valueText(r[p.columns[0]?.field.cle ?? 'id'])}`} checked={p.selection.has(id)} onChange={() => p.onToggle(id)} />
                </td>
                {p.columns.map((c, ci) => {
                  const v = r[c.field.cle];
                  const text = c.money ? formatMontant(v, p.devise) : valueText(v);
                  return (
                    <td key={c.field.cle} className="mod-compact-cellule" style={{ textAlign: c.align }} title={c.field.type === 'statut' || c.money ? undefined : text} onClick={() => p.onOpen(r)}>
                      {ci === 0 && r.est_exemple === true ? <ExampleBadge short /> : null}
                      {c.field.type === 'statut' ? text ? <StatusBadge statut={text} /> : null : <span className="mod-coupe">{text}</span>}
                    </td>
                  );
                })}
                <td className="mod-col-menu">
                  <button type="button" className="mod-menu-bouton" aria-label={`Actions pour ${label}`} onClick={() => p.onMenu(r)}>
                    ⋮
                  </button>
                </td>
              </tr>
            );
          })}
          {win.windowed && win.end < p.rows.length ? <tr aria-hidden="true" className="mod-espaceur" style={{ height: (p.rows.length - win.end) * win.rowHeight }} /> : null}
        </tbody>
        {hasMoney && p.rows.length > 0 ? (
          <tfoot>
            <tr className="mod-totaux" data-testid={`ligne-totaux-${p.module.id}`}>
              <td colSpan={2} className="mod-totaux-libelle">{`Total (${p.rows.length})`}</td>
              {p.columns.slice(1).map((c) => (
                <td key={c.field.cle} style={{ textAlign: c.money ? 'right' : c.align }}>
                  {c.money ? formatMontant(columnTotal(p.rows, c.field.cle), p.devise) : ''}
                </td>
              ))}
              <td />
            </tr>
          </tfoot>
        ) : null}
      </table>
    </div>
  );
}
