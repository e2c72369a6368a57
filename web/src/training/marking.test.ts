import { describe, expect, it } from 'vitest';
import { MODULE1, MODULE3 } from '../core/catalogue';
import { markAttempt, MESSAGE_QUIZ_INCOMPLET, nouvelleReference, type ResultatFormation } from './marking';
import { quizQuestions } from './quiz';

// Local time; its milliseconds since the epoch end in 4821 in any time zone.
const LE_28 = new Date(2026, 10, 28, 10, 0, 4, 821);
const LE_30 = new Date(2026, 10, 30, 8, 0, 0, 7);
const NOM_M3 = MODULE3.nom;

/** Answers with the first `justes` questions right and the others wrong. */
function reponses(justes: number): number[] {
  return quizQuestions(MODULE3).map((q, i) => (i < justes ? q.bonne : (q.bonne + 1) % 3));
}

const echec = (score: number, bonnes: number) =>
  `Note obtenue : ${score}/20 (${bonnes}/5). Le seuil requis est de 14/20 — relisez le guide et réessayez.`;
const succes = (score: number, bonnes: number) =>
  `Évaluation réussie pour « ${NOM_M3} » : ${score}/20 (${bonnes}/5 bonnes réponses). Certificat officiel débloqué !`;

const base = { id: 'Awa Ndinga::module3', apprenant_id: 'Awa Ndinga', module_id: 'module3' };
const reussi16: ResultatFormation = {
  ...base,
  etat: 'reussi',
  note: 16,
  reference: 'CERT-OND-MODULE3-0042',
  date_reussite: '01/11/2026',
  date_delivrance: '01/11/2026',
};

describe('markAttempt', () => {
  it.each<[string, number, Partial<ResultatFormation> | null, Date, number, string, ResultatFormation]>([
    ['first attempt, 3 right: 12/20 in progress with a reference', 3, null, LE_28, 12, echec(12, 3),
      { ...base, etat: 'en_cours', note: 12, reference: 'CERT-OND-MODULE3-4821' }],
    ['then 4 right: passed today, reference kept', 4, { ...base, etat: 'en_cours', note: 12, reference: 'CERT-OND-MODULE3-4821' }, LE_30, 16, succes(16, 4),
      { ...base, etat: 'reussi', note: 16, reference: 'CERT-OND-MODULE3-4821', date_reussite: '30/11/2026', date_delivrance: '30/11/2026' }],
    ['a later 8/20 keeps 16 and its dates', 2, reussi16, LE_30, 8, echec(8, 2), reussi16],
    ['a later 20/20 raises the mark, dates stay those of the first success', 5, reussi16, LE_30, 20, succes(20, 5), { ...reussi16, note: 20 }],
    ['0 right on a first attempt', 0, null, LE_28, 0, echec(0, 0),
      { ...base, etat: 'en_cours', note: 0, reference: 'CERT-OND-MODULE3-4821' }],
    ['an unreadable stored mark counts as 0', 3, { ...base, note: 'seize' as unknown as number, reference: '' }, LE_28, 12, echec(12, 3),
      { ...base, etat: 'en_cours', note: 12, reference: 'CERT-OND-MODULE3-4821' }],
  ])('%s', (_cas, justes, stocke, quand, score, message, resultat) => {
    const c = markAttempt(MODULE3, reponses(justes), 'Awa Ndinga', stocke, quand);
    expect(c).toEqual({ ok: true, message, score, bonnes: justes, resultat });
  });

  it.each([
    ['no answer', []],
    ['four answers', [0, 1, 1, 0]],
    ['a gap', [0, null, 1, 0, 1]],
  ])('refuses an incomplete quiz: %s', (_cas, r) => {
    expect(markAttempt(MODULE1, r, 'Awa', null, LE_28)).toEqual({ ok: false, message: MESSAGE_QUIZ_INCOMPLET });
  });
});

describe('nouvelleReference', () => {
  it.each([
    ['module3', 1764321234821, 'CERT-OND-MODULE3-4821'],
    ['module1', 1764321230007, 'CERT-OND-MODULE1-0007'],
    ['module5', 42, 'CERT-OND-MODULE5-0042'],
  ])('%s at %d', (id, ms, ref) => expect(nouvelleReference(id, ms)).toBe(ref));
});
