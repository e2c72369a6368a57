import { describe, expect, it } from 'vitest';
import { MODULES, MODULE1 } from '../core/catalogue';
import type { ModuleDef } from '../core/catalogue/types';
import { quizQuestions } from './quiz';

const q4 = {
  id: 'q4',
  enonce: 'Où sont enregistrées vos données saisies en mode formation ?',
  options: [
    "Dans un espace d'entraînement isolé qui ne modifie jamais les données réelles",
    "Elles remplacent définitivement les données réelles de l'entreprise",
    'Sur un serveur externe sur Internet',
  ],
  bonne: 0,
};
const q5 = {
  id: 'q5',
  enonce: "Comment utiliser l'application sur le terrain en cas de coupure ou de saisie papier ?",
  options: [
    'Attendre une connexion Internet obligatoire',
    "Imprimer une Fiche vierge depuis la liste puis reporter sans doublon dans l'application",
    'Supprimer la base locale avant chaque saisie',
  ],
  bonne: 1,
};

describe('quiz of each catalogue module', () => {
  it.each([
    ['module1', 'Vente piscicole', 'N° bon récolte', 'Bon de pesée officiel et facture de récolte piscicole A4'],
    ['module2', 'Étang / Bassin', 'Code étang / bassin', 'Registre officiel des étangs, bassins, biomasse et pêches de contrôle A4'],
    ['module3', 'Intrant piscicole', 'Code intrant', 'Inventaire officiel des granulés flottants, intrants eau et filets A4'],
    ['module4', 'Contact piscicole', 'Code fiche', 'Carnet officiel des mareyeuses, braiseurs, écloseries et fournisseurs A4'],
    ['module5', 'Opération ferme', 'N° pièce caisse', 'Journal de caisse ferme piscicole, coûts par étang et bénéfice net A4'],
  ])('%s', (id, objet, champ, document) => {
    const m = MODULES.find((x) => x.id === id)!;
    expect(quizQuestions(m)).toEqual([
      {
        id: 'q1',
        enonce: `Quel objet métier principal gère le module « ${m.nom} » ?`,
        options: [objet, 'Un compte cloud distant', "Un réglage d'imprimante système"],
        bonne: 0,
      },
      {
        id: 'q2',
        enonce: `Lequel de ces champs appartient au formulaire du module « ${m.nom} » ?`,
        options: ['Clé API distante', champ, 'Mot de passe serveur'],
        bonne: 1,
      },
      {
        id: 'q3',
        enonce: "Quel document officiel ce module permet-il d'éditer ?",
        options: ['Aucun document', document, 'Une page web externe'],
        bonne: 1,
      },
      q4,
      q5,
    ]);
  });
});

describe('fallbacks of q2 and q3', () => {
  const facultatifs = MODULE1.champs.map((c) => ({ ...c, obligatoire: false }));
  const variantes: [string, Partial<ModuleDef>, string, string][] = [
    [
      'first field optional: the first required one',
      { champs: [facultatifs[0], ...MODULE1.champs.slice(1)] },
      'Date pêche / vente',
      'Bon de pesée officiel et facture de récolte piscicole A4',
    ],
    ['all fields optional: the first field', { champs: facultatifs }, 'N° bon récolte', 'Bon de pesée officiel et facture de récolte piscicole A4'],
    ['no field, no document', { champs: [], documents: [] }, 'Référence', `Document ${MODULE1.nom} A4`],
  ];
  it.each(variantes)('%s', (_cas, modif, champ, document) => {
    const [, q2, q3] = quizQuestions({ ...MODULE1, ...modif });
    expect(q2.options[q2.bonne]).toBe(champ);
    expect(q3.options[q3.bonne]).toBe(document);
  });
});
