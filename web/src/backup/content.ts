// The plain content of a backup: application, export time, the identity in
// use, then every record of the five module tables in catalogue order.

import { MODULE_TABLES, nowIso, PACKAGE_ID } from '../core/db';
import { loadStructure, type Structure } from '../core/identity';
import { readModuleTables } from '../packages/moduleTables';

/** Backup content, members in their written order (one array per module table follows `structure`). */
export type ContenuSauvegarde = { application: string; exporte_le: string; structure: Structure } & Record<string, unknown>;

/** Builds the content; rejects when the identity or a table cannot be read. */
export async function readBackupContent(maintenantMs: number = Date.now()): Promise<ContenuSauvegarde> {
  const [structure, tables] = await Promise.all([loadStructure(), readModuleTables()]);
  if (!structure.ok) throw new Error(structure.message);
  const contenu: Record<string, unknown> = { application: PACKAGE_ID, exporte_le: nowIso(maintenantMs), structure: structure.structure };
  MODULE_TABLES.forEach((t, i) => {
    contenu[t] = tables[i];
  });
  return contenu as ContenuSauvegarde;
}
