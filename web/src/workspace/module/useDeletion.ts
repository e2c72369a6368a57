import { useState } from 'react';
import type { Writer } from '../../core/recordSource';
import { useRecordSource } from '../../ui/recordSource';
import { useSingleRun } from '../../ui/useSingleRun';

interface PendingDelete {
  ids: string[];
  caption: string;
}

interface Options {
  canDelete: boolean;
  table: string;
  writer(): Writer;
  onMessage(message: string): void;
  /** After a deletion: leave a deleted record's view, unselect, reload, tell the shell. */
  onDeleted(ids: string[]): Promise<void>;
}

/** The confirmation dialog and the deletion it confirms. */
export function useDeletion(o: Options) {
  const source = useRecordSource();
  const [pending, setPending] = useState<PendingDelete | null>(null);

  const ask = (ids: string[], caption: string) => {
    if (!o.canDelete) {
      o.onMessage("Votre rôle ne permet pas la suppression d'enregistrements.");
      return;
    }
    setPending({ ids, caption });
  };

  const confirm = async () => {
    if (!pending) return;
    const { ids } = pending;
    const r = await source.remove(o.writer(), o.table, ids);
    setPending(null);
    if (!r.ok) {
      o.onMessage(r.message);
      return;
    }
    await o.onDeleted(ids);
    o.onMessage(`${ids.length} élément(s) supprimé(s) définitivement.`);
  };

  const confirming = useSingleRun(confirm);
  return { pending, ask, confirm: confirming.run, confirming: confirming.running, cancel: () => setPending(null) };
}
