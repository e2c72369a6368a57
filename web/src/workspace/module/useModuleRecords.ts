import { useCallback, useEffect, useRef, useState } from 'react';
import type { ModuleDef, Valeurs } from '../../core/catalogue';
import { useRecordSource } from '../../ui/recordSource';
import { byNewestChange } from './listRules';

interface Options {
  modeFormation: boolean;
  /** A failed read is reported here. */
  onMessage(message: string): void;
}

/** The module's records from the record source, newest change first. */
export function useModuleRecords(module: ModuleDef, { modeFormation, onMessage }: Options) {
  const source = useRecordSource();
  const [records, setRecords] = useState<Valeurs[]>([]);
  const [loading, setLoading] = useState(true);

  // Only the latest read may show: an earlier one may have begun before a write.
  const latest = useRef(0);
  const reload = useCallback(async () => {
    const number = ++latest.current;
    const r = await source.readTable(module.table, modeFormation);
    if (number !== latest.current) return;
    if (!r.ok) onMessage(r.message);
    setRecords(byNewestChange(r.records));
    setLoading(false);
  }, [source, module.table, modeFormation, onMessage]);

  useEffect(() => {
    void reload();
  }, [reload]);

  // A write that lands while the list is open (examples, an import, another page, a fresh copy) shows at once.
  useEffect(
    () =>
      source.subscribe((tables) => {
        if (tables.includes(module.table)) void reload();
      }),
    [source, module.table, reload],
  );

  return { records, loading, reload };
}
