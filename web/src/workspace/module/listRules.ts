// The displayed list: status filter, accent-blind search over every value,
// and a stable sort by the column's kind.
import { CLE_STATUT, champParCle, estChampMontant, nombreOuNull } from '../../core/catalogue';
import type { ModuleDef, SensTri, Valeurs } from '../../core/catalogue';
import { orderingKey } from '../../core/dates';

export const FILTRE_TOUS = 'TOUS';

/** Canonical decomposition, combining accents removed, lower case, trimmed. */
export function normaliseSearch(text: string): string {
  return text.normalize('NFD').replace(/\p{M}/gu, '').toLowerCase().trim();
}

function valueText(v: unknown): string {
  if (v === null || v === undefined) return '';
  if (typeof v === 'object') {
    try {
      return JSON.stringify(v);
    } catch {
      return '';
    }
  }
  return String(v);
}

// Records are immutable once loaded, so each one's search text is built once.
const haystacks = new WeakMap<object, string>();

/** Normalised text of all the record's values (technical keys included). */
export function recordSearchText(record: Valeurs): string {
  let h = haystacks.get(record);
  if (h === undefined) {
    h = normaliseSearch(Object.values(record).map(valueText).join(' '));
    haystacks.set(record, h);
  }
  return h;
}

export function filterByStatus(records: readonly Valeurs[], module: ModuleDef, filtre: string): readonly Valeurs[] {
  const hasStatus = module.champs.some((c) => c.cle === CLE_STATUT);
  if (!hasStatus || filtre === FILTRE_TOUS) return records;
  return records.filter((r) => valueText(r[CLE_STATUT]) === filtre);
}

export function filterBySearch(records: readonly Valeurs[], recherche: string): readonly Valeurs[] {
  const q = normaliseSearch(recherche);
  if (!q) return records;
  return records.filter((r) => recordSearchText(r).includes(q));
}

export type SortKind = 'nombre' | 'date' | 'texte';

export function sortKind(module: ModuleDef, colonne: string): SortKind {
  const f = champParCle(module, colonne);
  if (!f) return 'texte';
  if (f.type === 'entier' || estChampMontant(f.cle, f.type)) return 'nombre';
  if (f.type === 'date') return 'date';
  return 'texte';
}

const collator = new Intl.Collator('fr');

/** Stable sort of the records; equal keys keep their loaded order. */
export function sortRecords(records: readonly Valeurs[], module: ModuleDef, colonne: string | null, sens: SensTri): Valeurs[] {
  if (!colonne) return [...records];
  const dir = sens === 'desc' ? -1 : 1;
  const kind = sortKind(module, colonne);
  const idx = records.map((_, i) => i);
  if (kind === 'nombre') {
    const keys = records.map((r) => nombreOuNull(r[colonne]) ?? 0);
    idx.sort((a, b) => (keys[a] - keys[b]) * dir || a - b);
  } else {
    const keys = records.map((r) => (kind === 'date' ? orderingKey(valueText(r[colonne])) : valueText(r[colonne])));
    if (kind === 'date') idx.sort((a, b) => (keys[a] < keys[b] ? -1 : keys[a] > keys[b] ? 1 : 0) * dir || a - b);
    else idx.sort((a, b) => collator.compare(keys[a], keys[b]) * dir || a - b);
  }
  return idx.map((i) => records[i]);
}

export interface ListQuery {
  recherche: string;
  filtreStatut: string;
  triColonne: string | null;
  triSens: SensTri;
}

/** Filter, then search, then sort. */
export function displayedList(records: readonly Valeurs[], module: ModuleDef, q: ListQuery): Valeurs[] {
  return sortRecords(filterBySearch(filterByStatus(records, module, q.filtreStatut), q.recherche), module, q.triColonne, q.triSens);
}

/** Clicking the sort column flips the direction; another column starts ascending. */
export function nextSort(current: { colonne: string | null; sens: SensTri }, clicked: string): { colonne: string; sens: SensTri } {
  if (current.colonne === clicked) return { colonne: clicked, sens: current.sens === 'asc' ? 'desc' : 'asc' };
  return { colonne: clicked, sens: 'asc' };
}

/** Loaded order: newest change first (ISO timestamps compare as text). */
export function byNewestChange(records: readonly Valeurs[]): Valeurs[] {
  return [...records].sort((a, b) => {
    const x = valueText(a.modifie_le);
    const y = valueText(b.modifie_le);
    return x < y ? 1 : x > y ? -1 : 0;
  });
}

/** Module header line under the title. */
export function headerCountText(displayed: readonly Valeurs[], readOnly: boolean): string {
  const n = displayed.length;
  let t = `${n} ${n > 1 ? 'éléments' : 'élément'}`;
  if (n > 0 && displayed.every((r) => r.est_exemple === true)) t += ' (exemples)';
  if (readOnly) t += ' · Lecture seule';
  return t;
}

export { valueText };
