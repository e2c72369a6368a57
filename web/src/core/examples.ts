// Demonstration records: three per module, ids "ex-<module id>-<n>", generated
// once and erased without leaving markers.

import { MODULES, rafraichirCalcules } from './catalogue';
import { errorText, getDb, inWriteTx, MODULE_TABLES, nowIso, TABLES } from './db';
import { appendInTx } from './journal';
import { fichesEcrites, fichesSupprimees } from './tableCache';

/**
 * Writes every catalogue example whose id is not already taken (an edited
 * example keeps its id and is left alone), with its computed fields, and
 * journals "GENERATION_EXEMPLES" with the number created, even 0.
 * `message` is the settings screen's confirmation.
 */
export async function generateExamples(utilisateur: string): Promise<{ ok: boolean; message: string; nb: number }> {
  const t = nowIso();
  try {
    const db = await getDb();
    const ecrites = new Map<string, Record<string, unknown>[]>();
    const nb = await inWriteTx(db, [...MODULE_TABLES, TABLES.journal], async (tx) => {
      ecrites.clear();
      let count = 0;
      for (const m of MODULES) {
        const store = tx.objectStore(m.table);
        for (let i = 0; i < m.exemples.length; i++) {
          const id = `ex-${m.id}-${i + 1}`;
          if ((await store.getKey(id)) !== undefined) continue;
          const fiche = {
            ...rafraichirCalcules(m, m.exemples[i]),
            id,
            op_uuid: `op-${id}`,
            version_enregistrement: 1,
            cree_le: t,
            modifie_le: t,
            est_exemple: true,
            est_formation: false,
          };
          await store.put(fiche);
          ecrites.set(m.table, [...(ecrites.get(m.table) ?? []), fiche]);
          count++;
        }
      }
      await appendInTx(tx, utilisateur, 'GENERATION_EXEMPLES', 'tous_modules', `nb=${count}`);
      return count;
    });
    for (const [table, fiches] of ecrites) fichesEcrites(db, table, fiches);
    return { ok: true, message: `${nb} exemples créés.`, nb };
  } catch (e) {
    return { ok: false, message: 'Génération des exemples impossible : ' + errorText(e), nb: 0 };
  }
}

/**
 * Deletes every record whose `est_exemple` is exactly true, in every module,
 * leaving no markers, and journals "EFFACEMENT_EXEMPLES" with the count.
 */
export async function eraseExamples(utilisateur: string): Promise<{ ok: boolean; message: string; nb: number }> {
  try {
    const db = await getDb();
    const supprimees = new Map<string, unknown[]>();
    const nb = await inWriteTx(db, [...MODULE_TABLES, TABLES.journal], async (tx) => {
      supprimees.clear();
      let count = 0;
      for (const table of MODULE_TABLES) {
        const store = tx.objectStore(table);
        const tous = (await store.getAll()) as Record<string, unknown>[];
        for (const r of tous) {
          if (r.est_exemple !== true) continue;
          await store.delete(r.id as IDBValidKey);
          supprimees.set(table, [...(supprimees.get(table) ?? []), r.id]);
          count++;
        }
      }
      await appendInTx(tx, utilisateur, 'EFFACEMENT_EXEMPLES', 'tous_modules', `nb=${count}`);
      return count;
    });
    for (const [table, ids] of supprimees) fichesSupprimees(db, table, ids);
    return { ok: true, message: `${nb} exemples supprimés (vos fiches réelles sont préservées).`, nb };
  } catch (e) {
    return { ok: false, message: 'Effacement des exemples impossible : ' + errorText(e), nb: 0 };
  }
}
