import { useEffect, useRef } from 'react';
import type { ModuleDef } from '../core/catalogue/types';
import type { Reponses } from './marking';
import { NOMBRE_QUESTIONS, quizQuestions } from './quiz';

interface Props {
  module: ModuleDef;
  reponses: Reponses;
  enCours: boolean;
  choisir(question: number, option: number): void;
  annuler(): void;
  soumettre(): void;
}

/** The open evaluation of one module: five framed questions, three options each. */
export function QuizForm({ module, reponses, enCours, choisir, annuler, soumettre }: Props) {
  const titre = useRef<HTMLHeadingElement>(null);
  // Opened from a card further down: bring the questions into view.
  useEffect(() => {
    titre.current?.scrollIntoView?.({ block: 'start', behavior: 'smooth' });
    titre.current?.focus({ preventScroll: true });
  }, [module.id]);

  return (
    <form
      className="quiz-formation"
      data-testid="quiz-formation"
      aria-labelledby="quiz-formation-titre"
      onSubmit={(e) => {
        e.preventDefault();
        soumettre();
      }}
    >
      <h3 id="quiz-formation-titre" ref={titre} tabIndex={-1}>{`Évaluation vérifiée — ${module.nom} (notée sur 20)`}</h3>
      {quizQuestions(module).map((q, i) => (
        <fieldset key={q.id} className="quiz-question">
          <legend>{`Question ${i + 1}/${NOMBRE_QUESTIONS} — ${q.enonce}`}</legend>
          {q.options.map((option, j) => (
            <label key={j} className="quiz-option">
              <input type="radio" name={`${module.id}-${q.id}`} checked={reponses[i] === j} onChange={() => choisir(i, j)} />
              <span>{option}</span>
            </label>
          ))}
        </fieldset>
      ))}
      <div className="quiz-actions">
        <button type="button" className="btn" onClick={annuler}>
          Annuler
        </button>
        <button type="submit" className="btn btn-primaire" data-testid="soumettre-quiz-formation" disabled={enCours}>
          Corriger et noter (/20)
        </button>
      </div>
    </form>
  );
}
