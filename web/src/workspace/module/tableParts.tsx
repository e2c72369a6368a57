import { useRef, type ReactNode } from 'react';
import type { ModuleDef, SensTri, Valeurs } from '../../core/catalogue';
import { valueText } from './listRules';
import { useWindowedRows, type RowWindow } from './useWindowedRows';

/** What the phone list and the full table both take from the module screen. */
export interface ListTableProps {
  module: ModuleDef;
  rows: readonly Valeurs[];
  devise: string;
  selection: ReadonlySet<string>;
  triColonne: string | null;
  triSens: SensTri;
  onToggleAll(): void;
  onToggle(id: string): void;
  onOpen(r: Valeurs): void;
}

export const idOf = (r: Valeurs) => valueText(r.id);

export function ariaSort(sorted: boolean, sens: SensTri) {
  return sorted ? (sens === 'asc' ? 'ascending' : 'descending') : undefined;
}

export function SelectAllCell({ rows, selection, onToggleAll }: Pick<ListTableProps, 'rows' | 'selection' | 'onToggleAll'>) {
  const allSelected = rows.length > 0 && rows.every((r) => selection.has(idOf(r)));
  return (
    <th className="mod-col-case">
      <input type="checkbox" aria-label="Tout sélectionner" checked={allSelected} onChange={onToggleAll} />
    </th>
  );
}

export function SelectRowCell({ id, name, selection, onToggle }: { id: string; name: string } & Pick<ListTableProps, 'selection' | 'onToggle'>) {
  return (
    <td className="mod-col-case">
      <input type="checkbox" aria-label={`Sélectionner ${name}`} checked={selection.has(id)} onChange={() => onToggle(id)} />
    </td>
  );
}

/** Stands in for `rows` rows that are outside the drawn window. */
function SpacerRow({ win, rows }: { win: RowWindow; rows: number }) {
  return win.windowed && rows > 0 ? <tr aria-hidden="true" className="mod-espaceur" style={{ height: rows * win.rowHeight }} /> : null;
}

interface WindowedBodyProps extends Pick<ListTableProps, 'rows' | 'selection'> {
  /** Row height in pixels until a real row has been measured. */
  estimate?: number;
  /** The cells of one row; `index` counts from 0 in the whole list. */
  children(r: Valeurs, id: string, index: number): ReactNode;
}

/** Table body that draws only the rows near the viewport, a selected row marked. */
export function WindowedBody({ rows, selection, estimate, children }: WindowedBodyProps) {
  const body = useRef<HTMLTableSectionElement>(null);
  const win = useWindowedRows(rows.length, body, estimate);
  return (
    <tbody ref={body}>
      <SpacerRow win={win} rows={win.start} />
      {rows.slice(win.start, win.end).map((r, i) => {
        const id = idOf(r);
        const index = win.start + i;
        return (
          <tr key={id || index} data-ligne={index + 1} className={selection.has(id) ? 'mod-ligne-choisie' : undefined}>
            {children(r, id, index)}
          </tr>
        );
      })}
      <SpacerRow win={win} rows={rows.length - win.end} />
    </tbody>
  );
}
