// Training results in the `formation` table, one per learner and module.
// The learner is a full name: two accounts with the same name share results.

import type { ModuleDef } from '../core/catalogue/types';
import { errorText, getDb, inWriteTx, TABLES } from '../core/db';
import { idResultat, markAttempt, type Correction, type Reponses, type ResultatFormation } from './marking';

/** Results of one learner by module id. */
export type ResultatsApprenant = Record<string, ResultatFormation>;

export async function readResults(apprenant: string): Promise<{ ok: boolean; message: string; resultats: ResultatsApprenant }> {
  try {
    const db = await getDb();
    const lus = (await db.getAllFromIndex(TABLES.formation, 'apprenant_id', apprenant)) as ResultatFormation[];
    const resultats: ResultatsApprenant = {};
    for (const r of lus) if (r && typeof r.module_id === 'string') resultats[r.module_id] = r;
    return { ok: true, message: '', resultats };
  } catch (e) {
    return { ok: false, message: 'Lecture des résultats de formation impossible : ' + errorText(e), resultats: {} };
  }
}

/**
 * Marks an attempt and stores the kept result, reading and writing in one
 * transaction. An incomplete quiz or a failed write changes nothing.
 */
export async function evaluate(m: ModuleDef, apprenant: string, reponses: Reponses, maintenant: Date = new Date()): Promise<Correction> {
  try {
    const db = await getDb();
    return await inWriteTx(db, [TABLES.formation], async (tx) => {
      const store = tx.objectStore(TABLES.formation);
      const stocke = ((await store.get(idResultat(apprenant, m.id))) ?? null) as Partial<ResultatFormation> | null;
      const c = markAttempt(m, reponses, apprenant, stocke, maintenant);
      if (c.ok) await store.put(c.resultat);
      return c;
    });
  } catch (e) {
    return { ok: false, message: "Enregistrement de l'évaluation impossible : " + errorText(e) };
  }
}
