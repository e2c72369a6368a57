// Writes of business records: the versioned upsert and the grouped deletion.
// Each runs in one transaction over the module table, `journal` and `meta`, so a
// record change, its marker update and its journal entry commit together.

import { uuidV4 } from '../platform/crypto';
import { MODULES } from './catalogue';
import { errorText, getDb, inWriteTx, isModuleTable, nowIso, TABLES } from './db';
import { appendInTx } from './journal';
import { fichesEcrites, fichesSupprimees, generationTable, memoriserTable, tableEnCache } from './tableCache';
import { mergeTombstoneLists, readTombstonesInTx, tombstone, writeTombstonesInTx } from './tombstones';

/** A stored business record: module fields plus the technical envelope. */
export type Enregistrement = Record<string, unknown> & {
  id: string;
  op_uuid: string;
  version_enregistrement: number;
  cree_le: string;
  modifie_le: string;
  est_exemple: boolean;
  est_formation: boolean;
};

/** The seven technical keys every business record carries. */
export const CLES_TECHNIQUES = ['id', 'op_uuid', 'version_enregistrement', 'cree_le', 'modifie_le', 'est_exemple', 'est_formation'] as const;

/** Result of an upsert; `rejoue` is true when the operation id had already been applied. */
export type ResultatUpsert =
  | { ok: true; message: string; enregistrement: Enregistrement; rejoue: boolean }
  | { ok: false; message: string };

const tableInconnue = (table: unknown) => `Table inconnue : ${String(table)}`;

function texteNonVide(v: unknown): string | null {
  if (typeof v === 'string' && v !== '') return v;
  if (typeof v === 'number' && Number.isFinite(v)) return String(v);
  return null;
}

function versionStockee(v: unknown): number {
  return typeof v === 'number' && Number.isInteger(v) && v >= 1 ? v : 0;
}

/**
 * Creates or replaces a record. The id and the operation id come from
 * `valeurs` when given, else are drawn. Replaying the operation id already
 * stored returns the stored record and writes nothing. Otherwise the stored
 * fields are overlaid by `valeurs`, the version goes up by exactly one, the
 * creation time is kept, and (outside training) the record's marker is
 * removed and a "CREATION" or "MODIFICATION" entry is journaled.
 */
export async function upsert(
  table: string,
  valeurs: Record<string, unknown>,
  utilisateur: string,
  formation: boolean = false,
): Promise<ResultatUpsert> {
  if (!isModuleTable(table)) return { ok: false, message: 'Enregistrement impossible : ' + tableInconnue(table) };
  const maintenant = nowIso();
  const v = valeurs && typeof valeurs === 'object' ? valeurs : {};
  const id = texteNonVide(v.id) ?? uuidV4();
  const opUuid = texteNonVide(v.op_uuid) ?? uuidV4();
  try {
    const db = await getDb();
    const r = await inWriteTx(db, [table, TABLES.journal, TABLES.meta], async (tx) => {
      const store = tx.objectStore(table);
      const stocke = (await store.get(id)) as Record<string, unknown> | undefined;
      if (stocke && stocke.op_uuid === opUuid) {
        return { ok: true as const, message: '', enregistrement: stocke as Enregistrement, rejoue: true };
      }
      const version = versionStockee(stocke?.version_enregistrement) + 1;
      const creeLe = typeof stocke?.cree_le === 'string' && stocke.cree_le !== '' ? stocke.cree_le : maintenant;
      const enregistrement = {
        ...stocke,
        ...v,
        id,
        op_uuid: opUuid,
        version_enregistrement: version,
        cree_le: creeLe,
        modifie_le: maintenant,
        est_formation: formation === true,
      } as Enregistrement;
      enregistrement.est_exemple = enregistrement.est_exemple === true;
      await store.put(enregistrement);
      if (!formation) {
        const marqueurs = await readTombstonesInTx(tx);
        const restants = marqueurs.filter((t) => !(t.table === table && t.id === id));
        if (restants.length !== marqueurs.length) await writeTombstonesInTx(tx, restants);
        await appendInTx(tx, utilisateur, stocke ? 'MODIFICATION' : 'CREATION', `${table}:${id}`, `version=${version}`);
      }
      return { ok: true as const, message: '', enregistrement, rejoue: false };
    });
    if (!r.rejoue) fichesEcrites(db, table, [r.enregistrement]);
    return r;
  } catch (e) {
    return { ok: false, message: 'Enregistrement impossible : ' + errorText(e) };
  }
}

/**
 * Deletes the given ids from a module table (missing ones are ignored), sets a
 * marker for each id, and journals "SUPPRESSION_GROUPEE" with the number of ids
 * given, also in training mode. `nb` is the number of ids given. An empty list
 * does nothing.
 */
export async function deleteGroup(table: string, ids: readonly string[], utilisateur: string): Promise<{ ok: boolean; message: string; nb: number }> {
  if (!Array.isArray(ids) || ids.length === 0) return { ok: true, message: '', nb: 0 };
  if (!isModuleTable(table)) return { ok: false, message: 'Suppression impossible : ' + tableInconnue(table), nb: 0 };
  const maintenant = nowIso();
  try {
    const db = await getDb();
    await inWriteTx(db, [table, TABLES.journal, TABLES.meta], async (tx) => {
      const store = tx.objectStore(table);
      for (const id of ids) await store.delete(id);
      const nouveaux = ids.map((id) => tombstone(table, String(id), utilisateur, maintenant));
      await writeTombstonesInTx(tx, mergeTombstoneLists(await readTombstonesInTx(tx), nouveaux));
      await appendInTx(tx, utilisateur, 'SUPPRESSION_GROUPEE', table, `nb=${ids.length}`);
    });
    fichesSupprimees(db, table, ids);
    return { ok: true, message: '', nb: ids.length };
  } catch (e) {
    return { ok: false, message: 'Suppression impossible : ' + errorText(e), nb: 0 };
  }
}

/** Every record of a module table, in key order (listings filter in memory). The records are shared and frozen. */
export async function readTable(table: string): Promise<{ ok: boolean; message: string; enregistrements: Enregistrement[] }> {
  if (!isModuleTable(table)) return { ok: false, message: 'Lecture impossible : ' + tableInconnue(table), enregistrements: [] };
  try {
    const db = await getDb();
    const enCache = tableEnCache(db, table);
    if (enCache) return { ok: true, message: '', enregistrements: enCache as Enregistrement[] };
    const generation = generationTable(table);
    const lues = (await db.getAll(table)) as Enregistrement[];
    memoriserTable(db, table, lues, generation);
    return { ok: true, message: '', enregistrements: lues };
  } catch (e) {
    return { ok: false, message: 'Lecture impossible : ' + errorText(e), enregistrements: [] };
  }
}

/** Per module id, the number of records that are not training records (examples included). */
export async function countByModule(): Promise<{ ok: boolean; message: string; comptes: Record<string, number> }> {
  const comptes: Record<string, number> = {};
  try {
    const db = await getDb();
    const enCache = new Map(MODULES.map((m) => [m.id, tableEnCache(db, m.table)]));
    const aLire = MODULES.filter((m) => !enCache.get(m.id));
    const generations = new Map(aLire.map((m) => [m.id, generationTable(m.table)]));
    const tx = aLire.length > 0 ? db.transaction(aLire.map((m) => m.table)) : null;
    for (const m of MODULES) {
      let tous: Record<string, unknown>[] | undefined = enCache.get(m.id);
      if (!tous) {
        tous = (await tx!.objectStore(m.table).getAll()) as Record<string, unknown>[];
        memoriserTable(db, m.table, tous, generations.get(m.id)!);
      }
      comptes[m.id] = tous.filter((r) => r.est_formation !== true).length;
    }
    return { ok: true, message: '', comptes };
  } catch (e) {
    return { ok: false, message: 'Comptage des fiches impossible : ' + errorText(e), comptes };
  }
}
