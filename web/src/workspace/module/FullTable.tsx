import { useRef, type MouseEvent } from 'react';
import type { FieldDef, ModuleDef, SensTri, Valeurs } from '../../core/catalogue';
import { HEADER_ROW_ID, PADDING_CSS, resolveCellStyle, type AlignSettings, type ResolvedCellStyle } from '../../documents/tableAlign';
import { Icone } from '../cadre/Icone';
import { ExampleBadge, StatusBadge } from './Badges';
import { cellText } from './cellText';
import { valueText } from './listRules';
import { useWindowedRows } from './useWindowedRows';

export interface AlignTarget {
  recordId: string;
  fieldKey: string;
  /** Position in the displayed list from 1; 0 for the header. */
  row: number;
}

interface Props {
  module: ModuleDef;
  columns: readonly FieldDef[];
  rows: readonly Valeurs[];
  devise: string;
  selection: ReadonlySet<string>;
  triColonne: string | null;
  triSens: SensTri;
  canWrite: boolean;
  alignMode: boolean;
  align: AlignSettings;
  target: AlignTarget | null;
  onToggleAll(): void;
  onToggle(id: string): void;
  onSort(cle: string, click: number): void;
  onHeaderDouble(cle: string): void;
  onSelectCell(t: AlignTarget, turnOn: boolean): void;
  onOpen(r: Valeurs): void;
  onEdit(r: Valeurs): void;
}

function cellCss(s: ResolvedCellStyle) {
  return { textAlign: s.h, verticalAlign: s.v, padding: PADDING_CSS[s.pad] } as const;
}

const idOf = (r: Valeurs) => valueText(r.id);

/** The table of records with its six list columns. */
export function FullTable(p: Props) {
  const body = useRef<HTMLTableSectionElement>(null);
  const win = useWindowedRows(p.rows.length, body);
  const allSelected = p.rows.length > 0 && p.rows.every((r) => p.selection.has(idOf(r)));
  const isTarget = (recordId: string, cle: string) => !!p.target && p.target.recordId === recordId && p.target.fieldKey === cle;
  const headerTitle = p.alignMode ? 'Cliquer pour aligner cette colonne' : 'Cliquer pour trier (double-clic pour aligner)';

  const headerClick = (cle: string, e: MouseEvent) => {
    if (p.alignMode) p.onSelectCell({ recordId: HEADER_ROW_ID, fieldKey: cle, row: 0 }, false);
    else p.onSort(cle, e.detail);
  };

  const visible = p.rows.slice(win.start, win.end);
  return (
    <div className="mod-table-cadre">
      <table className={p.alignMode ? 'mod-table mod-table-alignement' : 'mod-table'} data-testid={`liste-${p.module.id}`}>
        <thead>
          <tr>
            <th className="mod-col-case">
              <input type="checkbox" aria-label="Tout sélectionner" checked={allSelected} onChange={p.onToggleAll} />
            </th>
            {p.columns.map((c) => {
              const s = resolveCellStyle(p.align, HEADER_ROW_ID, c.cle, c.type);
              const sorted = p.triColonne === c.cle;
              return (
                <th
                  key={c.cle}
                  style={cellCss(s)}
                  className={isTarget(HEADER_ROW_ID, c.cle) ? 'mod-cible' : undefined}
                  aria-sort={sorted ? (p.triSens === 'asc' ? 'ascending' : 'descending') : undefined}
                  title={headerTitle}
                  onClick={(e) => headerClick(c.cle, e)}
                  onDoubleClick={() => p.onHeaderDouble(c.cle)}
                >
                  <button type="button" className="mod-entete-bouton" title={headerTitle}>
                    {c.libelle}
                    {sorted ? (p.triSens === 'asc' ? ' [A-Z]' : ' [Z-A]') : ''}
                  </button>
                </th>
              );
            })}
            <th className="mod-col-actions">Actions</th>
          </tr>
        </thead>
        <tbody ref={body}>
          {win.windowed && win.start > 0 ? <tr aria-hidden="true" className="mod-espaceur" style={{ height: win.start * win.rowHeight }} /> : null}
          {visible.map((r, i) => {
            const id = idOf(r);
            const index = win.start + i;
            const first = valueText(r[p.columns[0]?.cle ?? 'id']);
            return (
              <tr key={id || index} data-ligne={index + 1} className={p.selection.has(id) ? 'mod-ligne-choisie' : undefined}>
                <td className="mod-col-case">
                  <input type="checkbox" aria-label={`Sélectionner ${first}`} checked={p.selection.has(id)} onChange={() => p.onToggle(id)} />
                </td>
                {p.columns.map((c, ci) => {
                  const s = resolveCellStyle(p.align, id, c.cle, c.type);
                  const v = r[c.cle];
                  const target = { recordId: id, fieldKey: c.cle, row: index + 1 };
                  return (
                    <td
                      key={c.cle}
                      style={cellCss(s)}
                      className={isTarget(id, c.cle) ? 'mod-cible' : undefined}
                      onClick={p.alignMode ? () => p.onSelectCell(target, false) : undefined}
                      onDoubleClick={() => p.onSelectCell(target, true)}
                    >
                      {ci === 0 && r.est_exemple === true ? <ExampleBadge /> : null}
                      {c.type === 'statut' ? valueText(v) ? <StatusBadge statut={valueText(v)} /> : null : cellText(c, v, p.devise)}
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
                        <Icone cle="crayon" taille={16} />
                      </button>
                    ) : null}
                  </div>
                </td>
              </tr>
            );
          })}
          {win.windowed && win.end < p.rows.length ? <tr aria-hidden="true" className="mod-espaceur" style={{ height: (p.rows.length - win.end) * win.rowHeight }} /> : null}
        </tbody>
      </table>
    </div>
  );
}
