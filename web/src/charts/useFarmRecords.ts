import { useEffect, useState } from 'react';
import { MODULES, type Valeurs } from '../core/catalogue';
import type { RecordSource } from '../core/recordSource';
import type { FarmRecords } from './datasets';

interface Loaded {
  source: RecordSource;
  modeFormation: boolean;
  records: FarmRecords | null;
  message: string;
}

/**
 * The five registers as the lists show them, from the record source the shell chose:
 * training records in training mode and never otherwise. Follows every
 * committed write and every fresh copy. `null` while the first read runs.
 */
export function useFarmRecords(source: RecordSource, modeFormation: boolean): { records: FarmRecords | null; message: string } {
  const [state, setState] = useState<Loaded>({ source, modeFormation, records: null, message: '' });

  useEffect(() => {
    let latest = 0;
    let live = true;
    const read = async () => {
      const mine = ++latest;
      const read = await Promise.all(MODULES.map((m) => source.readTable(m.table, modeFormation)));
      // a read begun before a later write must not overwrite what that write shows
      if (!live || mine !== latest) return;
      const records: Record<string, Valeurs[]> = {};
      MODULES.forEach((m, i) => (records[m.id] = read[i].records));
      setState({ source, modeFormation, records, message: read.find((r) => !r.ok)?.message ?? '' });
    };
    void read();
    const tables = new Set(MODULES.map((m) => m.table));
    const stop = source.subscribe((t) => {
      if (t.some((x) => tables.has(x))) void read();
    });
    return () => {
      live = false;
      stop();
    };
  }, [source, modeFormation]);

  // another source's or mode's records are never shown, not even for a frame
  return state.source === source && state.modeFormation === modeFormation ? state : { records: null, message: '' };
}
