import { beforeEach, describe, expect, it } from 'vitest';
import { MODULE1, MODULE2 } from '../core/catalogue';
import { getDb, TABLES } from '../core/db';
import { freshDatabase } from '../core/dbTestUtil';
import { MESSAGE_QUIZ_INCOMPLET } from './marking';
import { quizQuestions } from './quiz';
import { evaluate, readResults } from './results';

const LE_28 = new Date(2026, 10, 28, 10, 0, 4, 821);
const LE_30 = new Date(2026, 10, 30, 9, 0, 1, 234);

function reponses(justes: number, m = MODULE1): number[] {
  return quizQuestions(m).map((q, i) => (i < justes ? q.bonne : (q.bonne + 2) % 3));
}

async function stored() {
  return (await getDb()).getAll(TABLES.formation);
}

beforeEach(freshDatabase);

describe('evaluate', () => {
  it('keeps the best mark and the first reference across attempts', async () => {
    const r1 = await evaluate(MODULE1, 'Awa Ndinga', reponses(3), LE_28);
    expect(r1).toMatchObject({ ok: true, score: 12 });
    const r2 = await evaluate(MODULE1, 'Awa Ndinga', reponses(4), LE_30);
    expect(r2).toMatchObject({ ok: true, score: 16 });
    const r3 = await evaluate(MODULE1, 'Awa Ndinga', reponses(2), LE_30);
    expect(r3).toMatchObject({ ok: true, score: 8, message: expect.stringMatching(/^Note obtenue : 8\/20/) });
    expect(await stored()).toEqual([
      {
        id: 'Awa Ndinga::module1',
        apprenant_id: 'Awa Ndinga',
        module_id: 'module1',
        etat: 'reussi',
        note: 16,
        reference: 'CERT-OND-MODULE1-4821',
        date_reussite: '30/11/2026',
        date_delivrance: '30/11/2026',
      },
    ]);
  });

  it('writes nothing for an incomplete quiz', async () => {
    expect(await evaluate(MODULE1, 'Awa Ndinga', [0, 1, 1], LE_28)).toEqual({ ok: false, message: MESSAGE_QUIZ_INCOMPLET });
    expect(await stored()).toEqual([]);
  });
});

describe('readResults', () => {
  it('gives one learner his results by module; the same full name shares them', async () => {
    await evaluate(MODULE1, 'Awa Ndinga', reponses(5), LE_28);
    await evaluate(MODULE2, 'Awa Ndinga', reponses(1, MODULE2), LE_28);
    await evaluate(MODULE1, 'Paul Okemba', reponses(3), LE_28);

    // whichever account carries the name "Awa Ndinga" reads the same results
    const awa = await readResults('Awa Ndinga');
    expect(awa.ok).toBe(true);
    expect(Object.keys(awa.resultats).sort()).toEqual(['module1', 'module2']);
    expect(awa.resultats.module1).toMatchObject({ note: 20, etat: 'reussi' });
    expect(awa.resultats.module2).toMatchObject({ note: 4, etat: 'en_cours' });

    expect((await readResults('Paul Okemba')).resultats).toEqual({
      module1: expect.objectContaining({ note: 12, apprenant_id: 'Paul Okemba' }),
    });
    expect((await readResults('Inconnu')).resultats).toEqual({});
  });
});
