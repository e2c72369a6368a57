import { useMemo, useRef, useState } from 'react';
import { evaluerIndicateurs, type ModuleDef, type SensTri, type Valeurs } from '../../core/catalogue';
import { FILTRE_TOUS, filterBySearch, filterByStatus, nextSort, sortRecords } from './listRules';
import { idOf } from './tableParts';
import { recallView, rememberView, type ViewMemory } from './viewMemory';

export interface Sort {
  colonne: string | null;
  sens: SensTri;
}

/** Search, status filter, sort, selection and scroll of the list, remembered per module. */
export function useListView(module: ModuleDef, records: readonly Valeurs[]) {
  const initial = useMemo(() => recallView(module), [module]);
  const [recherche, setRecherche] = useState(initial.recherche);
  const [filtreStatut, setFiltreStatut] = useState(initial.filtreStatut);
  const [tri, setTri] = useState<Sort>({ colonne: initial.triColonne, sens: initial.triSens });
  const [selection, setSelection] = useState<ReadonlySet<string>>(new Set());
  const scrollY = useRef(initial.scrollY);
  // The sort a first click of a double click changed, so the double click can undo it.
  const sortBeforeDouble = useRef<Sort | null>(null);

  const sorted = useMemo(() => sortRecords(records, module, tri.colonne, tri.sens), [records, module, tri]);
  const displayed = useMemo(() => filterBySearch(filterByStatus(sorted, module, filtreStatut), recherche), [sorted, module, filtreStatut, recherche]);
  const indicators = useMemo(() => evaluerIndicateurs(module, displayed), [module, displayed]);

  const remember = (patch: Partial<ViewMemory>) => rememberView(module.id, patch, recallView(module));

  const changeSearch = (v: string) => {
    setRecherche(v);
    remember({ recherche: v });
  };
  const changeFilter = (v: string) => {
    setFiltreStatut(v);
    remember({ filtreStatut: v });
  };
  const applySort = (next: Sort) => {
    setTri(next);
    remember({ triColonne: next.colonne, triSens: next.sens });
  };
  /** A header click; the second click of a double click does not sort. */
  const sortOn = (cle: string, click = 1) => {
    if (click >= 2) return;
    sortBeforeDouble.current = tri;
    applySort(nextSort(tri, cle));
  };
  /** A double click aligns instead of sorting: its first click's sort is undone. */
  const undoSortOfDouble = (undo: boolean) => {
    if (sortBeforeDouble.current && undo) applySort(sortBeforeDouble.current);
    sortBeforeDouble.current = null;
  };
  const clearFilters = () => {
    changeSearch('');
    changeFilter(FILTRE_TOUS);
  };

  const toggle = (id: string) =>
    setSelection((s) => {
      const n = new Set(s);
      if (n.has(id)) n.delete(id);
      else n.add(id);
      return n;
    });
  const toggleAll = () => {
    const ids = displayed.map(idOf);
    const all = ids.length > 0 && ids.every((id) => selection.has(id));
    setSelection(all ? new Set() : new Set(ids));
  };
  const unselect = (ids: readonly string[]) => setSelection((s) => new Set([...s].filter((id) => !ids.includes(id))));

  const saveScroll = () => {
    scrollY.current = window.scrollY;
    remember({ scrollY: window.scrollY });
  };
  const restoreScroll = () => {
    const y = scrollY.current;
    requestAnimationFrame(() => window.scrollTo(0, y));
  };

  return {
    recherche,
    filtreStatut,
    tri,
    selection,
    displayed,
    indicators,
    changeSearch,
    changeFilter,
    applySort,
    sortOn,
    undoSortOfDouble,
    clearFilters,
    toggle,
    toggleAll,
    unselect,
    saveScroll,
    restoreScroll,
  };
}

export type ListView = ReturnType<typeof useListView>;
