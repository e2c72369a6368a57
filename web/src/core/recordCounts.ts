// Record counts per module as a small store the screens can watch: the home screen's totals and
// badges. A source keeps its own: this device counts its database, a collaborator's page its copy.
import { countByModule } from './records';
import { surTablesModifiees } from './tableCache';

export type Counts = Readonly<Record<string, number>>;

export interface RecordCounts {
  /** Records per module id, training records left out; the same object until a count differs. */
  current(): Counts;
  /** Calls `f` whenever the counts changed; returns the unsubscribe function. */
  subscribe(f: () => void): () => void;
  /** Counts again now (start-up, or after a change the source cannot see). */
  refresh(): Promise<void>;
}

export function sameCounts(a: Counts, b: Counts): boolean {
  const keys = Object.keys(a);
  return keys.length === Object.keys(b).length && keys.every((k) => a[k] === b[k]);
}

interface LocalCountsDeps {
  count: typeof countByModule;
  watch: typeof surTablesModifiees;
}

/**
 * Counts of this device's database. While someone watches, every committed write recounts (one
 * count per burst of tables); when watching starts again it counts at once, since writes made
 * meanwhile were not followed. Only the latest count may show: an earlier one may have begun
 * before a write.
 */
export function localCounts({ count, watch }: LocalCountsDeps = { count: countByModule, watch: surTablesModifiees }): RecordCounts {
  let counts: Counts = {};
  let latest = 0;
  const listeners = new Set<() => void>();
  let stopWatch: (() => void) | null = null;

  const refresh = async () => {
    const n = ++latest;
    const r = await count();
    if (!r.ok || n !== latest || sameCounts(counts, r.comptes)) return;
    counts = r.comptes;
    for (const f of [...listeners]) f();
  };

  const startWatch = () => {
    let planned = false;
    stopWatch = watch(() => {
      if (planned) return;
      planned = true;
      queueMicrotask(() => {
        planned = false;
        void refresh();
      });
    });
    void refresh();
  };

  return {
    current: () => counts,
    subscribe(f) {
      listeners.add(f);
      if (!stopWatch) startWatch();
      return () => {
        listeners.delete(f);
        if (listeners.size > 0 || !stopWatch) return;
        stopWatch();
        stopWatch = null;
      };
    },
    refresh,
  };
}
