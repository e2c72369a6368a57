// Last records read per table and data kind, kept for the lifetime of the
// window: reopening a module shows them at once while the fresh read runs.
import type { Valeurs } from '../../core/catalogue';

const cache = new Map<string, Valeurs[]>();
const key = (table: string, formation: boolean) => `${table}:${formation ? 'form' : 'op'}`;

export function cachedRecords(table: string, formation: boolean): Valeurs[] | undefined {
  return cache.get(key(table, formation));
}

export function cacheRecords(table: string, formation: boolean, records: Valeurs[]): void {
  cache.set(key(table, formation), records);
}

export function forgetCachedRecords(): void {
  cache.clear();
}

/** True when both lists hold the same states of the same records in the same order. */
export function sameStates(a: readonly Valeurs[], b: readonly Valeurs[]): boolean {
  if (a.length !== b.length) return false;
  for (let i = 0; i < a.length; i++) {
    const x = a[i];
    const y = b[i];
    if (x.id !== y.id || x.op_uuid !== y.op_uuid || x.modifie_le !== y.modifie_le || x.version_enregistrement !== y.version_enregistrement) return false;
  }
  return true;
}
