// The records of a collaborator's page: the owner's copy kept by the Wi-Fi session, writes sent to
// the owner as mutations. Training stays on the device: in training mode every call goes to the
// page's own database, as on the owner's device.
import { LOCAL_RECORDS, type RecordSource } from '../core/recordSource';
import { MODULES, type Valeurs } from '../core/catalogue';
import type { Counts, RecordCounts } from '../core/recordCounts';
import { sendDeletes, sendWrite, type MutationSender } from '../core/writeRecords';
import { ecrivainParFiche } from '../documents/csvImport';

/** What the source needs of the session: its copy, its changes, its sender. */
export interface CollaboratorCopy {
  tables(): Readonly<Record<string, readonly Valeurs[]>> | null;
  subscribe(f: () => void): () => void;
  send: MutationSender;
}

type Tables = Readonly<Record<string, readonly Valeurs[]>>;

/** Records per module id in a working copy (training records left out). */
export function copyCounts(tables: Tables | null): Record<string, number> {
  const out: Record<string, number> = {};
  for (const m of MODULES) out[m.id] = (tables?.[m.table] ?? []).filter((r) => r.est_formation !== true).length;
  return out;
}

/** The copy's counts, the same object while the copy is the same; the owner's recount is the copy itself. */
function copyCountStore(copy: CollaboratorCopy): RecordCounts {
  let counted: { tables: Tables | null; counts: Counts } | null = null;
  const current = () => {
    const tables = copy.tables();
    if (!counted || counted.tables !== tables) counted = { tables, counts: copyCounts(tables) };
    return counted.counts;
  };
  return {
    current,
    subscribe(f) {
      let seen = copy.tables();
      return copy.subscribe(() => {
        const now = copy.tables();
        if (now === seen) return;
        seen = now;
        f();
      });
    },
    refresh: async () => {},
  };
}

export function collaboratorRecords(copy: CollaboratorCopy): RecordSource {
  const source: RecordSource = {
    async readTable(table, modeFormation) {
      if (modeFormation) return LOCAL_RECORDS.readTable(table, true);
      return { ok: true, message: '', records: (copy.tables()?.[table] ?? []).filter((r) => r.est_formation !== true) };
    },
    write: (who, table, values, baseVersion) =>
      who.modeFormation ? LOCAL_RECORDS.write(who, table, values, baseVersion) : sendWrite(copy.send, table, values, baseVersion),
    remove: (who, table, ids) => (who.modeFormation ? LOCAL_RECORDS.remove(who, table, ids) : sendDeletes(copy.send, table, ids)),
    batchWriter: (who, table) =>
      who.modeFormation ? LOCAL_RECORDS.batchWriter(who, table) : ecrivainParFiche((v) => source.write(who, table, v, null)),
    subscribe(f) {
      // A fresh copy names the tables it replaced: the session keeps an unchanged table's array.
      let seen = copy.tables();
      const stopCopy = copy.subscribe(() => {
        const now = copy.tables();
        if (now === seen) return;
        const changed = Object.keys({ ...seen, ...now }).filter((t) => seen?.[t] !== now?.[t]);
        seen = now;
        if (changed.length > 0) f(changed);
      });
      const stopLocal = LOCAL_RECORDS.subscribe(f);
      return () => {
        stopCopy();
        stopLocal();
      };
    },
    counts: copyCountStore(copy),
  };
  return source;
}
