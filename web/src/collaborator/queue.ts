// The collaborator's offline queue: writes waiting for the master device, kept
// in the preference store so they survive a reload or a browser restart. The
// stored list is the truth; every change reads it again and writes it back.

import type { TextStore } from '../platform/textStore';
import type { Corps, OperationWifi } from './http';

/** Preference-store key of the queue. */
export const CLE_FILE_WIFI = 'veldra-wifi-offline-queue';

/** The five module tables as the working copy holds them. */
export type CopieTravail = Record<string, Corps[]>;

const estObjet = (v: unknown): v is Corps => !!v && typeof v === 'object' && !Array.isArray(v);
const texteNonVide = (v: unknown): v is string => typeof v === 'string' && v !== '';

/** An element of the stored list that can be sent again; anything else is unusable. */
function operationValide(v: unknown): v is OperationWifi {
  if (!estObjet(v) || !texteNonVide(v.op_uuid) || !texteNonVide(v.table)) return false;
  if (v.type === 'upsert') return estObjet(v.record);
  if (v.type === 'delete') return texteNonVide(v.id);
  return false;
}

/** The stored queue, oldest first; an unreadable value counts as empty. */
export function readQueue(store: TextStore): OperationWifi[] {
  const v = store.getJson(CLE_FILE_WIFI);
  return Array.isArray(v) ? v.filter(operationValide) : [];
}

/** Stores the queue (an empty queue is stored as []). */
export function writeQueue(store: TextStore, file: readonly OperationWifi[]): boolean {
  return store.setJson(CLE_FILE_WIFI, file);
}

/** The queue with `op` last; an operation with the same op_uuid is taken out first. */
export function avecOperation(file: readonly OperationWifi[], op: OperationWifi): OperationWifi[] {
  return [...file.filter((o) => o.op_uuid !== op.op_uuid), op];
}

/** The queue without the operation `opUuid`. */
export function sansOperation(file: readonly OperationWifi[], opUuid: string): OperationWifi[] {
  return file.filter((o) => o.op_uuid !== opUuid);
}

/** The queue without the operations of `table` whose record has the id `id`. */
export function sansFiche(file: readonly OperationWifi[], table: string, id: string): OperationWifi[] {
  return file.filter((o) => !(o.table === table && estObjet(o.record) && o.record.id === id));
}

/**
 * Applies queued operations to a working copy, oldest first: an upsert
 * replaces the record with the same id or comes first in its list; a delete
 * removes the records with its id. Tables outside the copy are left alone.
 * Returns a new copy; the given one is not changed.
 */
export function applyQueue(copie: Readonly<CopieTravail>, file: readonly OperationWifi[]): CopieTravail {
  const out: CopieTravail = {};
  for (const [t, lignes] of Object.entries(copie)) out[t] = lignes.slice();
  for (const op of file) {
    const lignes = out[op.table];
    if (!lignes) continue;
    if (op.type === 'upsert' && op.record) {
      const at = lignes.findIndex((r) => r.id === op.record!.id);
      if (at >= 0) lignes[at] = op.record;
      else lignes.unshift(op.record);
    } else if (op.type === 'delete') {
      out[op.table] = lignes.filter((r) => r.id !== op.id);
    }
  }
  return out;
}

/** A working copy of the given tables from a snapshot's `tables` (a missing or malformed table is empty). */
export function copieDepuis(tables: unknown, noms: readonly string[]): CopieTravail {
  const src = estObjet(tables) ? tables : {};
  const out: CopieTravail = {};
  for (const t of noms) {
    const v = src[t];
    out[t] = Array.isArray(v) ? v.filter(estObjet) : [];
  }
  return out;
}

function memeFiche(a: Corps, b: Corps): boolean {
  if (a === b) return true;
  if (a.id !== b.id || a.version_enregistrement !== b.version_enregistrement || a.modifie_le !== b.modifie_le) return false;
  // every write gives a record a new op_uuid; without one, only the whole text can tell
  return typeof a.op_uuid === 'string' && a.op_uuid !== '' ? a.op_uuid === b.op_uuid : JSON.stringify(a) === JSON.stringify(b);
}

/**
 * `nouvelle`, keeping the arrays of `ancienne` for the tables whose records
 * did not change, and `ancienne` itself when none did: a refresh that brings
 * nothing new does not redraw the lists.
 */
export function shareCopy(ancienne: Readonly<CopieTravail> | null, nouvelle: CopieTravail): CopieTravail {
  if (!ancienne) return nouvelle;
  let change = Object.keys(ancienne).length !== Object.keys(nouvelle).length;
  const out: CopieTravail = {};
  for (const [t, lignes] of Object.entries(nouvelle)) {
    const avant = ancienne[t];
    if (avant && avant.length === lignes.length && lignes.every((r, i) => memeFiche(r, avant[i]))) out[t] = avant;
    else {
      out[t] = lignes;
      change = true;
    }
  }
  return change ? out : (ancienne as CopieTravail);
}
