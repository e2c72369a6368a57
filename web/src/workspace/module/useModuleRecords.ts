import { useCallback, useEffect, useRef, useState } from 'react';
import type { ModuleDef, Valeurs } from '../../core/catalogue';
import { lireTable } from '../../core/records';
import { byNewestChange } from './listRules';

interface Source {
  /** Collaborator mode: the snapshot's tables, training records left out. */
  tablesExternes?: Readonly<Record<string, readonly Valeurs[]>>;
  collaborator: boolean;
  modeFormation: boolean;
  /** A failed read is reported here. */
  onMessage(message: string): void;
}

/** The module's records for the current data source, newest change first. */
export function useModuleRecords(module: ModuleDef, { tablesExternes, collaborator, modeFormation, onMessage }: Source) {
  const [records, setRecords] = useState<Valeurs[]>([]);
  const [loading, setLoading] = useState(true);

  // A reload awaited after a write must see the copy as it is then, not as this render saw it.
  const externes = useRef(tablesExternes);
  externes.current = tablesExternes;
  const reload = useCallback(async () => {
    if (collaborator) {
      const table = externes.current?.[module.table] ?? [];
      setRecords(byNewestChange(table.filter((r) => r.est_formation !== true)));
      setLoading(false);
      return;
    }
    const r = await lireTable(module.table);
    if (!r.ok) onMessage(r.message);
    setRecords(byNewestChange(r.enregistrements.filter((e) => (e.est_formation === true) === modeFormation)));
    setLoading(false);
    // onMessage is a state setter, the same at every draw
  }, [collaborator, tablesExternes, module.table, modeFormation]);

  useEffect(() => {
    void reload();
  }, [reload]);

  return { records, loading, reload };
}
