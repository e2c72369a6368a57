import { useLayoutEffect, useMemo, useRef, useState, type MouseEvent, type RefObject } from 'react';
import type { FieldDef, Valeurs } from '../../core/catalogue';
import { HEADER_ROW_ID, PADDING_CSS, resolveCellStyle, type AlignSettings, type ResolvedCellStyle } from '../../documents/tableAlign';
import { Icon } from '../../ui/Icon';
import { ExampleBadge, StatusBadge } from './Badges';
import { cellText } from './cellText';
import { fullTableLayout } from './fullTableLayout';
import { measurerFor } from './textWidth';
import { valueText } from './listRules';
import { SelectAllCell, SelectRowCell, WindowedBody, ariaSort, type ListTableProps } from './tableParts';

export interface AlignTarget {
  recordId: string;
  fieldKey: string;
  /** Position in the displayed list from 1; 0 for the header. */
  row: number;
}

interface Props extends ListTableProps {
  columns: readonly FieldDef[];
  canWrite: boolean;
  alignMode: boolean;
  align: AlignSettings;
  target: AlignTarget | null;
  onSort(cle: string, click: number): void;
  onHeaderDouble(cle: string): void;
  onSelectCell(t: AlignTarget, turnOn: boolean): void;
  onEdit(r: Valeurs): void;
}

/** Inner width of `el` in pixels, followed as it changes; null until measured. */
function useInnerWidth(el: RefObject<HTMLElement | null>): number | null {
  const [width, setWidth] = useState<number | null>(null);
  useLayoutEffect(() => {
    const e = el.current;
    if (!e) return;
    setWidth(e.clientWidth);
    if (typeof ResizeObserver !== 'function') return;
    const obs = new ResizeObserver(() => setWidth(e.clientWidth));
    obs.observe(e);
    return () => obs.disconnect();
  }, [el]);
  return width;
}

const sortMark = (sorted: boolean, sens: string) => (sorted ? (sens === 'asc' ? ' [A-Z]' : ' [Z-A]') : '');

function cellCss(s: ResolvedCellStyle) {
  return { textAlign: s.h, verticalAlign: s.v, padding: PADDING_CSS[s.pad] } as const;
}

/** The table of records with its six list columns. */
export function FullTable(p: Props) {
  const isTarget = (recordId: string, cle: string) => !!p.target && p.target.recordId === recordId && p.target.fieldKey === cle;
  const headerTitle = p.alignMode ? 'Cliquer pour aligner cette colonne' : 'Cliquer pour trier (double-clic pour aligner)';

  const headerClick = (cle: string, e: MouseEvent) => {
    if (p.alignMode) p.onSelectCell({ recordId: HEADER_ROW_ID, fieldKey: cle, row: 0 }, false);
    else p.onSort(cle, e.detail);
  };

  const frame = useRef<HTMLDivElement>(null);
  const frameWidth = useInnerWidth(frame);
  const headers = p.columns.map((c) => c.libelle + sortMark(p.triColonne === c.cle, p.triSens));
  const headerKey = headers.join('\n');
  const layout = useMemo(
    () => fullTableLayout(p.columns, headerKey.split('\n'), p.rows, p.devise, measurerFor(document.body, 14), frameWidth),
    [p.columns, headerKey, p.rows, p.devise, frameWidth],
  );
  const { widths, minWidth } = layout;
  const tableClass = ['mod-table', 'mod-table-complete', p.alignMode && 'mod-table-alignement', layout.statusWraps && 'mod-statuts-replies', layout.badgeAbove && 'mod-exemple-dessus']
    .filter(Boolean)
    .join(' ');
  return (
    <div className="mod-table-cadre" ref={frame}>
      <table className={tableClass} data-testid={`liste-${p.module.id}`} style={{ minWidth }}>
        <colgroup>
          <col className="mod-col-case" />
          {widths.map((w, i) => (
            <col key={p.columns[i].cle} style={w ? { width: `${w}px` } : undefined} />
          ))}
          <col className="mod-col-actions" />
        </colgroup>
        <thead>
          <tr>
            <SelectAllCell {...p} />
            {p.columns.map((c) => {
              const s = resolveCellStyle(p.align, HEADER_ROW_ID, c.cle, c.type);
              const sorted = p.triColonne === c.cle;
              return (
                <th
                  key={c.cle}
                  style={cellCss(s)}
                  className={isTarget(HEADER_ROW_ID, c.cle) ? 'mod-cible' : undefined}
                  aria-sort={ariaSort(sorted, p.triSens)}
                  title={headerTitle}
                  onClick={(e) => headerClick(c.cle, e)}
                  onDoubleClick={() => p.onHeaderDouble(c.cle)}
                >
                  <button type="button" className="mod-entete-bouton" title={headerTitle}>
                    {c.libelle}
                    {sortMark(sorted, p.triSens)}
                  </button>
                </th>
              );
            })}
            <th className="mod-col-actions">Actions</th>
          </tr>
        </thead>
        <WindowedBody rows={p.rows} selection={p.selection}>
          {(r, id, index) => (
            <>
              <SelectRowCell {...p} id={id} name={valueText(r[p.columns[0]?.cle ?? 'id'])} />
              {p.columns.map((c, ci) => {
                const s = resolveCellStyle(p.align, id, c.cle, c.type);
                const v = r[c.cle];
                const text = c.type === 'statut' ? valueText(v) : cellText(c, v, p.devise);
                const target = { recordId: id, fieldKey: c.cle, row: index + 1 };
                return (
                  <td
                    key={c.cle}
                    style={cellCss(s)}
                    className={isTarget(id, c.cle) ? 'mod-cible' : undefined}
                    title={text || undefined}
                    onClick={p.alignMode ? () => p.onSelectCell(target, false) : undefined}
                    onDoubleClick={() => p.onSelectCell(target, true)}
                  >
                    {ci === 0 && r.est_exemple === true ? <ExampleBadge /> : null}
                    {c.type === 'statut' ? text ? <StatusBadge statut={text} /> : null : text}
                  </td>
                );
              })}
              <td className="mod-col-actions">
                <div className="mod-actions-ligne">
                  <button type="button" className="btn mod-btn-petit" onClick={() => p.onOpen(r)}>
                    Ouvrir
                  </button>
                  {p.canWrite ? (
                    <button type="button" className="btn mod-btn-petit mod-btn-icone" aria-label="Modifier" title="Modifier" data-testid={`modifier-ligne-${p.module.id}`} onClick={() => p.onEdit(r)}>
                      <Icon cle="crayon" taille={16} />
                    </button>
                  ) : null}
                </div>
              </td>
            </>
          )}
        </WindowedBody>
      </table>
    </div>
  );
}
