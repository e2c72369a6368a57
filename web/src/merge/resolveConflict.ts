// ResolveConflict on the master device: the chosen version is written with a
// version above both, so the next package sent the other way replaces that
// device's copy instead of raising the conflict again.

import { errorText, getDb, inWriteTx, isModuleTable, nowIso, TABLES } from '../core/db';
import { appendInTx } from '../core/journal';
import { fichesEcrites } from '../core/tableCache';
import { uuidV4 } from '../platform/crypto';
import { versionDe } from './table';
import type { ConflitEnAttente } from './pendingConflicts';

export type ChoixConflit = 'local' | 'distant';

const JOURNAL: Record<ChoixConflit, { action: string; issue: string }> = {
  local: { action: 'CONFLIT_RESOLU_LOCAL', issue: 'version locale conservée' },
  distant: { action: 'CONFLIT_RESOLU_DISTANT', issue: 'version distante appliquée' },
};

export type ResultatResolution =
  | { ok: true; message: string; enregistrement: Record<string, unknown> }
  | { ok: false; message: string };

/** The version written by a resolution: the larger of the two (1 when missing), plus one. */
export function versionResolue(c: Pick<ConflitEnAttente, 'local' | 'distant'>): number {
  return Math.max(versionDe(c.local), versionDe(c.distant)) + 1;
}

/**
 * Writes the chosen version (new version, new `op_uuid`, `modifie_le` now,
 * everything else as chosen) over the stored record — directly, so tombstones
 * are untouched — and journals the choice, in one transaction. Does not touch
 * the pending list: the caller removes the conflict once this succeeds.
 */
export async function resoudreConflit(conflit: ConflitEnAttente, choix: ChoixConflit, utilisateur: string): Promise<ResultatResolution> {
  const { table, id } = conflit;
  if (!isModuleTable(table)) return { ok: false, message: `Résolution impossible : table inconnue ${String(table)}` };
  const version = versionResolue(conflit);
  const enregistrement: Record<string, unknown> = {
    ...conflit[choix],
    id,
    version_enregistrement: version,
    op_uuid: uuidV4(),
    modifie_le: nowIso(),
  };
  try {
    const db = await getDb();
    await inWriteTx(db, [table, TABLES.journal], async (tx) => {
      await tx.objectStore(table).put(enregistrement);
      await appendInTx(tx, utilisateur || 'proprietaire', JOURNAL[choix].action, `${table}:${id}`, `version=${version}`);
    });
    fichesEcrites(db, table, [enregistrement]);
    return { ok: true, message: `Conflit résolu sur ${id.slice(0, 10)} (${JOURNAL[choix].issue}).`, enregistrement };
  } catch (e) {
    return { ok: false, message: 'Résolution du conflit impossible : ' + errorText(e) };
  }
}
