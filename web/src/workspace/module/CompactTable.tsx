import { useRef } from 'react';
import type { Valeurs } from '../../core/catalogue';
import { formatMontant } from '../../documents/money';
import { ExampleBadge, StatusBadge } from './Badges';
import { columnTotal, recordLabel, type CompactColumn } from './compact';
import { valueText } from './listRules';
import { SelectAllCell, SelectRowCell, SpacerRow, ariaSort, idOf, type ListTableProps } from './tableParts';
import { useWindowedRows } from './useWindowedRows';

interface Props extends ListTableProps {
  columns: readonly CompactColumn[];
  onSort(cle: string): void;
  onMenu(r: Valeurs): void;
}

/** Phone list: three columns, a row menu and the totals footer. */
export function CompactTable(p: Props) {
  const body = useRef<HTMLTableSectionElement>(null);
  const win = useWindowedRows(p.rows.length, body, 44);
  const hasMoney = p.columns.some((c) => c.money);
  const visible = p.rows.slice(win.start, win.end);

  return (
    <div className="mod-table-cadre mod-compact-cadre">
      <table className="mod-table mod-compact" data-testid={`liste-${p.module.id}`}>
        <thead>
          <tr>
            <SelectAllCell {...p} />
            {p.columns.map((c) => {
              const sorted = p.triColonne === c.field.cle;
              return (
                <th key={c.field.cle} style={{ textAlign: c.align }} aria-sort={ariaSort(sorted, p.triSens)}>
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
          <SpacerRow win={win} rows={win.start} />
          {visible.map((r, i) => {
            const id = idOf(r);
            const index = win.start + i;
            const label = recordLabel(r);
            return (
              <tr key={id || index} data-ligne={index + 1} className={p.selection.has(id) ? 'mod-ligne-choisie' : undefined}>
                <SelectRowCell {...p} id={id} name={valueText(r[p.columns[0]?.field.cle ?? 'id'])} />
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
          <SpacerRow win={win} rows={p.rows.length - win.end} />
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
