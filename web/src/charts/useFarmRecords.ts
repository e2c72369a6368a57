import { useEffect, useState } from 'react';
import { MODULES, type Valeurs } from '../core/catalogue';
import { lireTable } from '../core/records';
import { surTablesModifiees } from '../core/tableCache';
import type { FarmRecords } from './datasets';

interface Source {
  modeFormation: boolean;
  collaborateur: boolean;
  /** Collaborator mode: the snapshot's tables. */
  tablesExternes?: Readonly<Record<string, readonly Valeurs[]>>;
}

/**
 * The five registers as the lists show them: training records in training
 * mode and never otherwise, the snapshot in collaborator mode. Follows every
 * committed write, here or in another page. `null` while the first read runs.
 */
export function useFarmRecords({ modeFormation, collaborateur, tablesExternes }: Source): { records: FarmRecords | null; message: string } {
  const snapshot = collaborateur && !modeFormation;
  // which source the records came from: another source's records are never shown, not even for a frame
  const source = `${snapshot ? 'instantane' : 'local'}-${modeFormation ? 'formation' : 'operationnel'}`;
  const [state, setState] = useState<{ source: string; records: FarmRecords | null; message: string }>({ source, records: null, message: '' });

  useEffect(() => {
    if (!snapshot) return;
    const records: Record<string, Valeurs[]> = {};
    for (const m of MODULES) records[m.id] = (tablesExternes?.[m.table] ?? []).filter((r) => r.est_formation !== true);
    setState({ source, records, message: '' });
  }, [snapshot, tablesExternes, source]);

  useEffect(() => {
    if (snapshot) return;
    let latest = 0;
    let live = true;
    const read = async () => {
      const mine = ++latest;
      const lues = await Promise.all(MODULES.map((m) => lireTable(m.table)));
      // a read begun before a later write must not overwrite what that write shows
      if (!live || mine !== latest) return;
      const records: Record<string, Valeurs[]> = {};
      MODULES.forEach((m, i) => (records[m.id] = lues[i].enregistrements.filter((e) => (e.est_formation === true) === modeFormation)));
      setState({ source, records, message: lues.find((r) => !r.ok)?.message ?? '' });
    };
    void read();
    const tables = new Set(MODULES.map((m) => m.table));
    const stop = surTablesModifiees((t) => {
      if (t.some((x) => tables.has(x))) void read();
    });
    return () => {
      live = false;
      stop();
    };
  }, [snapshot, modeFormation, source]);

  return state.source === source ? state : { records: null, message: '' };
}
