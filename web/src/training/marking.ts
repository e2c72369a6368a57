// Marking of one evaluation attempt against the learner's stored result.
// The kept mark never goes down and the reference, drawn at the first
// attempt, never changes.

import type { ModuleDef } from '../core/catalogue/types';
import { today } from '../core/dates';
import { NOMBRE_QUESTIONS, quizQuestions } from './quiz';

/** A mark of 14 or more out of 20 passes. */
export const SEUIL_REUSSITE = 14;
const POINTS_PAR_BONNE_REPONSE = 20 / NOMBRE_QUESTIONS;

export const MESSAGE_QUIZ_INCOMPLET = 'Répondez à l\'ensemble des 5 questions avant de valider votre évaluation.';

/** One learner's result for one module (table `formation`). */
export interface ResultatFormation {
  /** learner + "::" + module id */
  id: string;
  apprenant_id: string;
  module_id: string;
  etat: 'reussi' | 'en_cours';
  note: number;
  date_reussite?: string;
  date_delivrance?: string;
  reference: string;
}

/** Answers by question index: the chosen option, or null when unanswered. */
export type Reponses = readonly (number | null | undefined)[];

export type Correction =
  | { ok: false; message: string }
  | { ok: true; message: string; score: number; bonnes: number; resultat: ResultatFormation };

export const idResultat = (apprenant: string, moduleId: string) => `${apprenant}::${moduleId}`;

export const estReussie = (note: number | undefined) => typeof note === 'number' && note >= SEUIL_REUSSITE;

/** "CERT-OND-" + module id in capitals + "-" + last 4 digits of the time in milliseconds. */
export function nouvelleReference(moduleId: string, ms: number): string {
  return `CERT-OND-${moduleId.toUpperCase()}-${String(Math.trunc(ms)).padStart(4, '0').slice(-4)}`;
}

const texteNonVide = (v: unknown): v is string => typeof v === 'string' && v !== '';
const noteStockee = (v: unknown) => (typeof v === 'number' && Number.isFinite(v) ? v : 0);

/**
 * Marks an attempt: incomplete answers are refused and nothing changes;
 * otherwise gives the result to store and the message of this attempt.
 */
export function markAttempt(
  m: ModuleDef,
  reponses: Reponses,
  apprenant: string,
  stocke: Partial<ResultatFormation> | null,
  maintenant: Date,
): Correction {
  const questions = quizQuestions(m);
  const repondues = questions.filter((_q, i) => typeof reponses[i] === 'number').length;
  if (repondues < questions.length) return { ok: false, message: MESSAGE_QUIZ_INCOMPLET };

  const bonnes = questions.filter((q, i) => reponses[i] === q.bonne).length;
  const score = bonnes * POINTS_PAR_BONNE_REPONSE;
  const note = Math.max(noteStockee(stocke?.note), score);
  const reussi = note >= SEUIL_REUSSITE;

  const resultat: ResultatFormation = {
    id: idResultat(apprenant, m.id),
    apprenant_id: apprenant,
    module_id: m.id,
    etat: reussi ? 'reussi' : 'en_cours',
    note,
    reference: texteNonVide(stocke?.reference) ? stocke.reference : nouvelleReference(m.id, maintenant.getTime()),
  };
  const jour = today(maintenant);
  const dateReussite = texteNonVide(stocke?.date_reussite) ? stocke.date_reussite : reussi ? jour : undefined;
  const dateDelivrance = texteNonVide(stocke?.date_delivrance) ? stocke.date_delivrance : reussi ? jour : undefined;
  if (dateReussite) resultat.date_reussite = dateReussite;
  if (dateDelivrance) resultat.date_delivrance = dateDelivrance;

  const message =
    score >= SEUIL_REUSSITE
      ? `Évaluation réussie pour « ${m.nom} » : ${score}/20 (${bonnes}/5 bonnes réponses). Certificat officiel débloqué !`
      : `Note obtenue : ${score}/20 (${bonnes}/5). Le seuil requis est de 14/20 — relisez le guide et réessayez.`;
  return { ok: true, message, score, bonnes, resultat };
}
