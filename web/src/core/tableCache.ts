// In-memory copy of the module tables, so that a listing does not read
// thousands of records from IndexedDB each time a module opens.
//
// The copy belongs to one connection: a new connection starts with nothing
// cached. Writers report only after their transaction has
// committed, so a failed write never shows here. Every report moves the
// table's generation on; a read that began before a write does not store its
// (possibly older) result. Other pages of the same origin are told through a
// broadcast channel, and drop their copy of the tables named. Screens that
// show a table listen, so that a write landing while they are open (here or
// in another page) is shown without reopening them.
//
// Cached records are frozen: they are shared by every reader.

type Row = Record<string, unknown>;

let courant: { db: object; tables: Map<string, Row[]> } | null = null;
const generations = new Map<string, number>();
const ecouteurs = new Set<(tables: readonly string[]) => void>();

const CANAL = 'veldra-tables-modifiees';
const canal: BroadcastChannel | null = typeof BroadcastChannel === 'function' ? new BroadcastChannel(CANAL) : null;
// Node's channel would keep a test process alive.
(canal as unknown as { unref?: () => void } | null)?.unref?.();
if (canal) {
  canal.onmessage = (e: MessageEvent) => {
    const tables = (e.data as { tables?: unknown } | null)?.tables;
    if (!Array.isArray(tables)) return;
    for (const t of tables) {
      if (typeof t !== 'string') continue;
      avancer(t);
      courant?.tables.delete(t);
    }
    prevenir(tables.filter((t): t is string => typeof t === 'string'));
  };
}

function prevenir(tables: readonly string[]): void {
  for (const f of [...ecouteurs]) {
    try {
      f(tables);
    } catch {
      // one screen's failure must not keep the others stale
    }
  }
}

/** Calls `f` with the tables named after every committed write, local or from another page. Returns the unsubscriber. */
export function surTablesModifiees(f: (tables: readonly string[]) => void): () => void {
  ecouteurs.add(f);
  return () => {
    ecouteurs.delete(f);
  };
}

function avancer(table: string): void {
  generations.set(table, (generations.get(table) ?? 0) + 1);
}

function announce(tables: readonly string[]): void {
  try {
    canal?.postMessage({ tables: [...tables] });
  } catch {
    // no other page to tell
  }
}

function copiesDe(db: object): Map<string, Row[]> | undefined {
  return courant?.db === db ? courant.tables : undefined;
}

/** The table's generation, to be taken before a read that may be remembered. */
export function generationTable(table: string): number {
  return generations.get(table) ?? 0;
}

/** The cached records of a table in key order, or undefined. The array is the caller's own. */
export function tableEnCache(db: object, table: string): Row[] | undefined {
  return copiesDe(db)?.get(table)?.slice();
}

/**
 * Remembers the records read from a table (in key order) when no write was
 * reported since `generation` was taken. Records whose id is not text are
 * never cached, since their key order is not that of text.
 */
export function memoriserTable(db: object, table: string, lignes: readonly Row[], generation: number): void {
  if (generationTable(table) !== generation) return;
  if (!lignes.every((r) => typeof r.id === 'string')) return;
  if (courant?.db !== db) courant = { db, tables: new Map() };
  courant.tables.set(table, lignes.map((r) => Object.freeze(r)));
}

function indexDe(lignes: readonly Row[], id: string): { at: number; present: boolean } {
  let lo = 0;
  let hi = lignes.length;
  while (lo < hi) {
    const mid = (lo + hi) >>> 1;
    if ((lignes[mid].id as string) < id) lo = mid + 1;
    else hi = mid;
  }
  return { at: lo, present: lo < lignes.length && lignes[lo].id === id };
}

/** After a committed put: the stored record replaces or joins the cached table. */
export function fichesEcrites(db: object, table: string, fiches: readonly Row[]): void {
  avancer(table);
  announce([table]);
  const lignes = copiesDe(db)?.get(table);
  if (lignes) {
    for (const f of fiches) {
      if (typeof f.id !== 'string') {
        copiesDe(db)!.delete(table);
        break;
      }
      const { at, present } = indexDe(lignes, f.id);
      lignes.splice(at, present ? 1 : 0, Object.freeze(structuredClone(f)));
    }
  }
  prevenir([table]);
}

/** After a committed deletion: the ids leave the cached table. */
export function fichesSupprimees(db: object, table: string, ids: readonly unknown[]): void {
  avancer(table);
  announce([table]);
  const lignes = copiesDe(db)?.get(table);
  for (const id of lignes ? ids : []) {
    if (typeof id !== 'string') continue;
    const { at, present } = indexDe(lignes!, id);
    if (present) lignes!.splice(at, 1);
  }
  prevenir([table]);
}

/** After a committed write of any shape: the tables are read afresh next time. */
export function oublierTables(db: object, tables: readonly string[]): void {
  for (const t of tables) {
    avancer(t);
    copiesDe(db)?.delete(t);
  }
  announce(tables);
  prevenir(tables);
}
