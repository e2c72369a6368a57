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
  const [state, setState] = useState<{ records: FarmRecords | null; message: string }>({ records: null, message: '' });
  const snapshot = collaborateur && !modeFormation;

  useEffect(() => {
    if (!snapshot) return;
    const records: Record<string, Valeurs[]> = {};
    for (const m of MODULES) records[m.id] = (tablesExternes?.[m.table] ?? []).filter((r) => r.est_formation !== true);
    setState({ records, message: '' });
  }, [snapshot, tablesExternes]);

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
      setState({ records, message: lues.find((r) => !r.ok)?.message ?? '' });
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
  }, [snapshot, modeFormation]);

  return state;
}
