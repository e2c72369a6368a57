import { useCallback, useEffect, useState } from 'react';
import type { ModuleDef } from '../core/catalogue/types';
import { estReussie, type Reponses } from './marking';
import { badge, diplomaEarned, noteAffichee, passedCount } from './progress';
import { QuizForm } from './QuizForm';
import { NOMBRE_QUESTIONS } from './quiz';
import { evaluate, readResults, type ResultatsApprenant } from './results';
import { certificateRequest, diplomaRequest, type DemandeTitre } from './title';
import { TitleDialog } from './TitleDialog';
import { exportTitlePdf } from './titlePdf';
import { countTrainingRecords } from './trainingCounts';
import './training.css';

interface Props {
  modules: readonly ModuleDef[];
  /** Full name of the signed-in account. */
  apprenant: string;
  /** Switch training mode on and open the module. */
  entrainer(moduleId: string): void;
}

interface QuizOuvert {
  module: ModuleDef;
  reponses: Reponses;
}

const sansReponse = (): Reponses => Array<null>(NOMBRE_QUESTIONS).fill(null);

/** Training: one card per module with its exercise, evaluation and certificate; the diploma at the end. */
export function TrainingScreen({ modules, apprenant, entrainer }: Props) {
  const [resultats, setResultats] = useState<ResultatsApprenant>({});
  const [fiches, setFiches] = useState<Record<string, number>>({});
  const [message, setMessage] = useState('');
  const [quiz, setQuiz] = useState<QuizOuvert | null>(null);
  const [correction, setCorrection] = useState(false);
  const [titre, setTitre] = useState<DemandeTitre | null>(null);

  const relireResultats = useCallback(async () => {
    const r = await readResults(apprenant);
    setResultats(r.resultats);
    if (!r.ok) setMessage(r.message);
  }, [apprenant]);

  useEffect(() => {
    let actif = true;
    void (async () => {
      const [r, c] = await Promise.all([readResults(apprenant), countTrainingRecords(modules)]);
      if (!actif) return;
      setResultats(r.resultats);
      setFiches(c.comptes);
      const erreur = [r, c].find((x) => !x.ok);
      if (erreur) setMessage(erreur.message);
    })();
    return () => {
      actif = false;
    };
  }, [apprenant, modules]);

  const openQuiz = (m: ModuleDef) => {
    setMessage('');
    setQuiz({ module: m, reponses: sansReponse() });
  };

  const soumettre = async () => {
    if (!quiz) return;
    setCorrection(true);
    const r = await evaluate(quiz.module, apprenant, quiz.reponses);
    setCorrection(false);
    setMessage(r.message);
    if (!r.ok) return;
    setQuiz(null);
    await relireResultats();
  };

  const telecharger = async () => {
    if (!titre) return;
    const r = await exportTitlePdf(titre, apprenant);
    setMessage(r.message || 'Titre PDF généré.');
    setTitre(null);
  };

  const reussis = passedCount(modules, resultats);

  return (
    <section className="carte ecran-formation" data-testid="ecran-formation">
      <h2 className="carte-titre">Formation officielle — VELDRA Ondivo</h2>
      <p className="formation-progression">
        Apprenant : <strong>{apprenant}</strong>
        {` · Progression : ${reussis} module(s) réussi(s) sur ${modules.length} (seuil de réussite : 14/20).`}
      </p>

      {message && (
        <div className="boite-info" role="status" data-testid="message-formation">
          <span>{message}</span>
          <button type="button" className="btn btn-discret" onClick={() => setMessage('')}>
            Fermer
          </button>
        </div>
      )}

      {quiz && (
        <QuizForm
          module={quiz.module}
          reponses={quiz.reponses}
          enCours={correction}
          choisir={(i, j) => setQuiz((q) => q && { ...q, reponses: q.reponses.map((x, k) => (k === i ? j : x)) })}
          annuler={() => setQuiz(null)}
          soumettre={soumettre}
        />
      )}

      <ul className="formation-modules">
        {modules.map((m) => {
          const r = resultats[m.id];
          const b = badge(r?.note);
          return (
            <li key={m.id} className="formation-module" data-testid={`formation-${m.id}`}>
              <div className="formation-module-tete">
                <div>
                  <strong>{m.nom}</strong>
                  <div className="texte-attenue formation-module-ligne">
                    {`Exercice guidé sur « ${m.objetCentral} » · Fiches d'entraînement créées : `}
                    <strong>{fiches[m.id] ?? 0}</strong>
                    {' · Note : '}
                    <strong>{noteAffichee(r?.note)}</strong>
                  </div>
                </div>
                <span className={`formation-badge formation-badge-${b.ton}`}>{b.libelle}</span>
              </div>
              <div className="formation-module-actions">
                <button type="button" className="btn btn-primaire" onClick={() => entrainer(m.id)}>
                  S'entraîner en mode formation
                </button>
                <button type="button" className="btn" data-testid={`evaluer-${m.id}`} onClick={() => openQuiz(m)}>
                  Passer l'évaluation (/20)
                </button>
                {estReussie(r?.note) && (
                  <button type="button" className="btn" data-testid={`certificat-${m.id}`} onClick={() => setTitre(certificateRequest(m, r))}>
                    Certificat officiel
                  </button>
                )}
              </div>
            </li>
          );
        })}
      </ul>

      {diplomaEarned(modules, resultats) && (
        <div className="formation-diplome" data-testid="carte-diplome">
          <strong>Diplôme officiel VELDRA de fin de formation acquis</strong>
          <p>Tous les 5 modules ont atteint le seuil de 14/20.</p>
          <button type="button" className="btn btn-primaire" onClick={() => setTitre(diplomaRequest())}>
            Ouvrir le diplôme officiel VELDRA
          </button>
        </div>
      )}

      {titre && <TitleDialog demande={titre} apprenant={apprenant} fermer={() => setTitre(null)} telecharger={telecharger} />}
    </section>
  );
}
