import { useCallback, useEffect, useRef, useState } from 'react';
import type { ModuleDef, Valeurs } from '../../core/catalogue';
import { readTable } from '../../core/records';
import { surTablesModifiees } from '../../core/tableCache';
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
  // Only the latest read may show: an earlier one may have begun before a write.
  const derniere = useRef(0);
  const reload = useCallback(async () => {
    const numero = ++derniere.current;
    if (collaborator) {
      const table = externes.current?.[module.table] ?? [];
      setRecords(byNewestChange(table.filter((r) => r.est_formation !== true)));
      setLoading(false);
      return;
    }
    const r = await readTable(module.table);
    if (numero !== derniere.current) return;
    if (!r.ok) onMessage(r.message);
    setRecords(byNewestChange(r.enregistrements.filter((e) => (e.est_formation === true) === modeFormation)));
    setLoading(false);
  }, [collaborator, module.table, modeFormation, onMessage]);

  // A collaborator's list follows each fresh copy of the tables.
  useEffect(() => {
    void reload();
  }, [reload, tablesExternes]);

  // A write that lands while the list is open (examples, an import, another page) shows at once.
  useEffect(() => {
    if (collaborator) return;
    return surTablesModifiees((tables) => {
      if (tables.includes(module.table)) void reload();
    });
  }, [collaborator, module.table, reload]);

  return { records, loading, reload };
}
