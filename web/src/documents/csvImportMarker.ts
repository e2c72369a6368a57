// A CSV import cut short (the page reloaded or was closed mid-way) leaves the
// batches already written saved. A marker in the preference store follows the
// import and is removed at its end; one still there on the next visit of the
// module tells the user how much of which file was saved.

import { prefs } from '../platform/prefs';
import type { TextStore } from '../platform/textStore';

interface ImportMarker {
  fichier: string;
  total: number;
  enregistrees: number;
}

const markerKey = (moduleId: string) => `veldra-import-csv-${moduleId}`;

/** Modules whose import runs in this page: their marker tells no interruption. */
const running = new Set<string>();

/** Whole numbers grouped by three with spaces: 1250 → "1 250". */
const grouped = (n: number) => String(Math.max(0, Math.trunc(n))).replace(/\B(?=(\d{3})+(?!\d))/g, ' ');

export function messageImportInterrompu(fichier: string, total: number, enregistrees: number): string {
  const sur = `sur ${grouped(total)} de « ${fichier} »`;
  if (enregistrees <= 0) return `Import interrompu : aucune ligne ${sur} n'a été enregistrée.`;
  if (enregistrees === 1) return `Import interrompu : 1 ligne ${sur} a été enregistrée.`;
  return `Import interrompu : ${grouped(enregistrees)} lignes ${sur} ont été enregistrées.`;
}

export interface ImportTracker {
  /** The file was read: its rows are about to be written. */
  begin(total: number): void;
  /** Rows saved so far. */
  progress(enregistrees: number): void;
  /** The import ended, whatever its outcome: nothing to tell later. */
  end(): void;
}

export function trackImport(moduleId: string, fichier: string, store: TextStore = prefs): ImportTracker {
  let total = 0;
  const write = (enregistrees: number) => store.setJson(markerKey(moduleId), { fichier, total, enregistrees } satisfies ImportMarker);
  return {
    begin(n) {
      total = n;
      running.add(moduleId);
      write(0);
    },
    progress: write,
    end() {
      running.delete(moduleId);
      store.remove(markerKey(moduleId));
    },
  };
}

/** The message of an import of this module cut short, once; null when there is none. */
export function takeInterruptedImport(moduleId: string, store: TextStore = prefs): string | null {
  if (running.has(moduleId)) return null;
  const m = store.getJson(markerKey(moduleId));
  if (m === undefined) return null;
  store.remove(markerKey(moduleId));
  if (typeof m !== 'object' || m === null) return null;
  const { fichier, total, enregistrees } = m as Partial<ImportMarker>;
  if (typeof fichier !== 'string' || typeof total !== 'number' || typeof enregistrees !== 'number') return null;
  return messageImportInterrompu(fichier, total, enregistrees);
}
