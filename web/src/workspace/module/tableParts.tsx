import type { ModuleDef, SensTri, Valeurs } from '../../core/catalogue';
import { valueText } from './listRules';
import type { RowWindow } from './useWindowedRows';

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
export function SpacerRow({ win, rows }: { win: RowWindow; rows: number }) {
  return win.windowed && rows > 0 ? <tr aria-hidden="true" className="mod-espaceur" style={{ height: rows * win.rowHeight }} /> : null;
}
