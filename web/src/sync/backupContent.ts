// The plain content of a backup: application, export time, the identity in
// use, then every record of the five module tables in catalogue order.

import { getDb, MODULE_TABLES, nowIso, PACKAGE_ID, TABLES } from '../core/db';
import { CLE_STRUCTURE, structureEffective, type Structure } from '../documents/identity';

/** Backup content, members in their written order (one array per module table follows `structure`). */
export type ContenuSauvegarde = { application: string; exporte_le: string; structure: Structure } & Record<string, unknown>;

/**
 * Reads the identity and the five tables in one read transaction, so the
 * backup is one consistent state. Records keep their stored member order and
 * come in primary-key order; examples and training records are included.
 */
export async function lireContenuSauvegarde(maintenantMs: number = Date.now()): Promise<ContenuSauvegarde> {
  const db = await getDb();
  const tx = db.transaction([TABLES.parametres, ...MODULE_TABLES], 'readonly');
  const ligne = (await tx.objectStore(TABLES.parametres).get(CLE_STRUCTURE)) as { valeur?: unknown } | undefined;
  const tables = await Promise.all(MODULE_TABLES.map((t) => tx.objectStore(t).getAll()));
  await tx.done;
  const contenu: Record<string, unknown> = {
    application: PACKAGE_ID,
    exporte_le: nowIso(maintenantMs),
    structure: structureEffective(ligne?.valeur),
  };
  MODULE_TABLES.forEach((t, i) => {
    contenu[t] = tables[i];
  });
  return contenu as ContenuSauvegarde;
}
