import { useLayoutEffect, useMemo, useRef, useState, type RefObject } from 'react';
import type { Valeurs } from '../../core/catalogue';
import { formatMontant } from '../../core/money';
import { ExampleBadge, StatusBadge } from './Badges';
import { measurerFor } from './textWidth';
import { columnTotal, compactWidths, recordLabel, type CompactColumn } from './compact';
import { valueText } from './listRules';
import { SelectAllCell, SelectRowCell, WindowedBody, ariaSort, type ListTableProps } from './tableParts';

interface Props extends ListTableProps {
  columns: readonly CompactColumn[];
  onSort(cle: string): void;
  onMenu(r: Valeurs): void;
}

// The check-box and menu columns (CSS) leave the rest of the frame to the data.
const FIXED_COLUMNS = 30 + 34;

/** The frame's inner width less the fixed columns, followed as the phone turns. */
function useDataWidth(frame: RefObject<HTMLDivElement | null>): number | null {
  const [width, setWidth] = useState<number | null>(null);
  useLayoutEffect(() => {
    const el = frame.current;
    if (!el) return;
    const measure = () => setWidth(el.clientWidth > 0 ? el.clientWidth - FIXED_COLUMNS : null);
    measure();
    const obs = typeof ResizeObserver === 'function' ? new ResizeObserver(measure) : null;
    obs?.observe(el);
    return () => obs?.disconnect();
  }, [frame]);
  return width;
}

/** Phone list: three columns, a row menu and the totals footer. */
export function CompactTable(p: Props) {
  const hasMoney = p.columns.some((c) => c.money);
  const totals = useMemo(() => new Map(p.columns.filter((c) => c.money).map((c) => [c.field.cle, columnTotal(p.rows, c.field.cle)])), [p.columns, p.rows]);
  const frame = useRef<HTMLDivElement>(null);
  const available = useDataWidth(frame);
  const widths = useMemo(
    () => compactWidths(p.columns, p.rows, p.devise, totals, measurerFor(frame.current ?? document.body, 13), available),
    [p.columns, p.rows, p.devise, totals, available],
  );

  return (
    <div className="mod-table-cadre mod-compact-cadre" ref={frame}>
      <table className="mod-table mod-compact" data-testid={`liste-${p.module.id}`}>
        <colgroup>
          <col className="mod-col-case" />
          {widths.map((w, i) => (
            <col key={p.columns[i].field.cle} style={w ? { width: `${w}px` } : undefined} />
          ))}
          <col className="mod-col-menu" />
        </colgroup>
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
        <WindowedBody rows={p.rows} selection={p.selection} estimate={44}>
          {(r, id) => (
            <>
              <SelectRowCell {...p} id={id} name={valueText(r[p.columns[0]?.field.cle ?? 'id'])} />
              {p.columns.map((c, ci) => {
                const v = r[c.field.cle];
                const text = c.money ? formatMontant(v, p.devise) : valueText(v);
                return (
                  <td key={c.field.cle} className="mod-compact-cellule" style={{ textAlign: c.align }} title={c.field.type === 'statut' || c.money ? undefined : text} onClick={() => p.onOpen(r)}>
                    {ci === 0 ? (
                      <span className="mod-ref-cellule">
                        {r.est_exemple === true ? <ExampleBadge short /> : null}
                        <span className="mod-coupe-debut">
                          <bdi>{text}</bdi>
                        </span>
                      </span>
                    ) : c.field.type === 'statut' ? (
                      text ? <StatusBadge statut={text} /> : null
                    ) : (
                      <span className="mod-coupe">{text}</span>
                    )}
                  </td>
                );
              })}
              <td className="mod-col-menu">
                <button type="button" className="mod-menu-bouton" aria-label={`Actions pour ${recordLabel(r)}`} onClick={() => p.onMenu(r)}>
                  ⋮
                </button>
              </td>
            </>
          )}
        </WindowedBody>
        {hasMoney && p.rows.length > 0 ? (
          <tfoot>
            <tr className="mod-totaux" data-testid={`ligne-totaux-${p.module.id}`}>
              <td colSpan={2} className="mod-totaux-libelle">{`Total (${p.rows.length})`}</td>
              {p.columns.slice(1).map((c) => (
                <td key={c.field.cle} style={{ textAlign: c.money ? 'right' : c.align }}>
                  {c.money ? formatMontant(totals.get(c.field.cle) ?? 0, p.devise) : ''}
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
