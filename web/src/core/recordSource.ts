// Where the records a screen shows come from and where its writes go: this device's database, or,
// on a collaborator's page, the owner's copy over Wi-Fi (collaborator/recordSource.ts). The shell
// chooses one at start-up and hands it down; screens, hooks and operations only ask it.
import { ecrivainLocal, type EcrivainLot } from './batchWrite';
import type { Valeurs } from './catalogue';
import { localCounts, type RecordCounts } from './recordCounts';
import { readTable } from './records';
import { surTablesModifiees } from './tableCache';
import { deleteRecords, writeRecord, type WriteResult } from './writeRecords';

/** Who writes, and whether in training mode (training records stay on the device). */
export interface Writer {
  utilisateur: string;
  modeFormation: boolean;
}

export interface RecordSource {
  /** The table's records of the mode asked (training or real), unsorted. */
  readTable(table: string, modeFormation: boolean): Promise<{ ok: boolean; message: string; records: Valeurs[] }>;
  /** Writes one record (new when `baseVersion` is null). */
  write(who: Writer, table: string, values: Valeurs, baseVersion: number | null): Promise<WriteResult>;
  remove(who: Writer, table: string, ids: readonly string[]): Promise<WriteResult>;
  /** The writer of an import's batches. */
  batchWriter(who: Writer, table: string): EcrivainLot;
  /** Calls `f` with the tables whose records changed; returns the unsubscribe function. */
  subscribe(f: (tables: readonly string[]) => void): () => void;
  /** Records per module of this source (training records left out). */
  counts: RecordCounts;
  /** The example records, where this source can hold them (the owner's copy has none from a collaborator). */
  examples?: ExampleRecords;
}

type ExampleRun = (utilisateur: string) => Promise<{ ok: boolean; message: string; nb: number }>;

export interface ExampleRecords {
  generate: ExampleRun;
  erase: ExampleRun;
}

async function readLocal(table: string, modeFormation: boolean) {
  const r = await readTable(table);
  return { ok: r.ok, message: r.message, records: r.enregistrements.filter((e) => (e.est_formation === true) === modeFormation) };
}

/** Example loading comes with its first use: nothing of it on the way to the first screen. */
const examplesOnDemand = (pick: (m: typeof import('./examples')) => ExampleRun): ExampleRun => async (utilisateur) => pick(await import('./examples'))(utilisateur);

/** This device's own database. */
export const LOCAL_RECORDS: RecordSource = {
  readTable: readLocal,
  write: (who, table, values, baseVersion) => writeRecord(who, table, values, baseVersion),
  remove: (who, table, ids) => deleteRecords(who, table, ids),
  batchWriter: (who, table) => ecrivainLocal(table, who.utilisateur, who.modeFormation),
  subscribe: surTablesModifiees,
  counts: localCounts(),
  examples: { generate: examplesOnDemand((m) => m.generateExamples), erase: examplesOnDemand((m) => m.eraseExamples) },
};
