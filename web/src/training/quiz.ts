// The five-question evaluation of a module, drawn from its definition.

import type { ModuleDef } from '../core/catalogue/types';

export interface QuestionQuiz {
  id: string;
  enonce: string;
  /** Always three, always in this order. */
  options: readonly [string, string, string];
  /** Index of the right option. */
  bonne: number;
}

/** Label of the first required field, else of the first field, else "Référence". */
function champRepere(m: ModuleDef): string {
  return (m.champs.find((c) => c.obligatoire) ?? m.champs[0])?.libelle ?? 'Référence';
}

/** Name of the module's first document, else a generic A4 document of the module. */
function documentRepere(m: ModuleDef): string {
  return m.documents[0]?.nom ?? `Document ${m.nom} A4`;
}

type Modele = (m: ModuleDef) => Omit<QuestionQuiz, 'id'>;

const MODELES: readonly Modele[] = [
  (m) => ({
    enonce: `Quel objet métier principal gère le module « ${m.nom} » ?`,
    options: [m.objetCentral, 'Un compte cloud distant', "Un réglage d'imprimante système"],
    bonne: 0,
  }),
  (m) => ({
    enonce: `Lequel de ces champs appartient au formulaire du module « ${m.nom} » ?`,
    options: ['Clé API distante', champRepere(m), 'Mot de passe serveur'],
    bonne: 1,
  }),
  (m) => ({
    enonce: 'Quel document officiel ce module permet-il d\'éditer ?',
    options: ['Aucun document', documentRepere(m), 'Une page web externe'],
    bonne: 1,
  }),
  () => ({
    enonce: 'Où sont enregistrées vos données saisies en mode formation ?',
    options: [
      'Dans un espace d\'entraînement isolé qui ne modifie jamais les données réelles',
      "Elles remplacent définitivement les données réelles de l'entreprise",
      'Sur un serveur externe sur Internet',
    ],
    bonne: 0,
  }),
  () => ({
    enonce: "Comment utiliser l'application sur le terrain en cas de coupure ou de saisie papier ?",
    options: [
      'Attendre une connexion Internet obligatoire',
      "Imprimer une Fiche vierge depuis la liste puis reporter sans doublon dans l'application",
      'Supprimer la base locale avant chaque saisie',
    ],
    bonne: 1,
  }),
];

export const NOMBRE_QUESTIONS = MODELES.length;

/** The evaluation of module m: q1 … q5. */
export function quizQuestions(m: ModuleDef): QuestionQuiz[] {
  return MODELES.map((modele, i) => ({ id: `q${i + 1}`, ...modele(m) }));
}
