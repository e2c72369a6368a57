// MergeTable: how the records of a package meet the local ones. Which side is
// newer is decided by `version_enregistrement` alone; records of equal
// version are compared as JSON text, member order included, once the write's
// own marks (`modifie_le`, `op_uuid`) are blanked on both sides.

import type { ConflitEnAttente } from './pendingConflicts';
import type { FicheRecue } from './receivedRecords';

export interface ResultatFusion {
  ajoutes: FicheRecue[];
  remplaces: FicheRecue[];
  conflits: ConflitEnAttente[];
}

/** A record's version; 1 when it carries none that is a number. */
export function versionDe(r: Record<string, unknown>): number {
  const v = r.version_enregistrement;
  return typeof v === 'number' && Number.isFinite(v) ? v : 1;
}

/** The JSON text a record is compared by: member order kept, the write's marks blanked where present. */
export function texteCompare(r: Record<string, unknown>): string {
  const copie: Record<string, unknown> = { ...r };
  if ('modifie_le' in copie) copie.modifie_le = '';
  if ('op_uuid' in copie) copie.op_uuid = '';
  return JSON.stringify(copie);
}

/**
 * Sorts the incoming records of one table into added, replaced and
 * conflicting ones; the rest (older, or the same apart from the marks) are
 * ignored. The local records are indexed once, before any incoming one is
 * looked at.
 */
export function mergeTable(locales: readonly Record<string, unknown>[], entrantes: readonly FicheRecue[], table: string): ResultatFusion {
  const parId = new Map<unknown, Record<string, unknown>>();
  for (const r of locales) parId.set(r.id, r);
  const out: ResultatFusion = { ajoutes: [], remplaces: [], conflits: [] };
  for (const d of entrantes) {
    const t = parId.get(d.id);
    if (!t) out.ajoutes.push(d);
    else if (versionDe(d) > versionDe(t)) out.remplaces.push(d);
    else if (versionDe(d) === versionDe(t) && texteCompare(d) !== texteCompare(t)) {
      out.conflits.push({ table, id: d.id, local: t, distant: d, source: 'paquet' });
    }
  }
  return out;
}
