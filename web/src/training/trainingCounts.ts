// Number of training records in each module's table, for the training screen.

import type { ModuleDef } from '../core/catalogue/types';
import { readTable } from '../core/records';

export async function countTrainingRecords(
  modules: readonly ModuleDef[],
): Promise<{ ok: boolean; message: string; comptes: Record<string, number> }> {
  const comptes: Record<string, number> = {};
  for (const m of modules) {
    const r = await readTable(m.table);
    if (!r.ok) return { ok: false, message: r.message, comptes };
    comptes[m.id] = r.enregistrements.filter((e) => e.est_formation === true).length;
  }
  return { ok: true, message: '', comptes };
}
