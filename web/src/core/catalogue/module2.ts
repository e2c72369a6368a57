import { REQ_COURT, champ, numero } from './champ';
import { n, somme } from './nombres';
import type { ModuleDef, Valeurs } from './types';

const margeParKg = (v: Valeurs) => Math.max(0, n(v, 'prix_unitaire') - n(v, 'cout_revient'));

export const MODULE2: ModuleDef = {
  id: 'module2',
  nom: 'Suivi des étangs de terre, bassins béton, alevins et biomasse',
  nomCourt: 'Étangs & Bassins',
  icone: 'inventaire',
  table: 'etangs_bassins',
  objetCentral: 'Étang / Bassin',
  champs: [
    champ('code_bassin', 'Code étang / bassin', 'texte', { ...REQ_COURT, auto: numero('ETG-OND-') }),
    champ('designation', 'Ouvrage & espèce', 'texte', { obligatoire: true }),
    champ('type_ouvrage', "Type d'élevage", 'select', {
      ...REQ_COURT,
      options: [
        'Étang en terre — Tilapia',
        'Étang en terre — Polyculture',
        'Bassin béton — Poisson-chat',
        'Bassin hors-sol / Bâche — Grossissement',
        'Bassin pré-grossissement alevins',
      ],
    }),
    champ('effectif_poissons', 'Effectif estimé', 'entier', REQ_COURT),
    champ('biomasse_kg', 'Biomasse est. (kg)', 'entier', REQ_COURT),
    champ('cout_revient', 'Coût cycle / kg', 'montant', REQ_COURT),
    champ('prix_unitaire', 'Prix vente / kg', 'montant', REQ_COURT),
    // not a money field: its key names none of the money words
    champ('marge_cycle', 'Marge nette / kg', 'calcule', { court: true, calcule: margeParKg }),
    champ('statut', 'État cycle', 'statut', {
      ...REQ_COURT,
      options: ['En grossissement sain', 'Prêt pour vidange / Pêche', 'Assec & Chaulage', 'Alerte eau / Oxygénation'],
    }),
    champ('observations', 'Date empoissonnement, poids moyen, eau (pH/O2) & vidange', 'textarea'),
  ],
  colonnes: ['code_bassin', 'designation', 'type_ouvrage', 'effectif_poissons', 'prix_unitaire', 'marge_cycle'],
  triDefaut: { colonne: 'code_bassin', sens: 'asc' },
  indicateurs: [
    { libelle: 'Effectif total poissons', estMontant: false, formule: (r) => somme(r, (e) => n(e, 'effectif_poissons')) },
    { libelle: 'Biomasse totale (kg)', estMontant: false, formule: (r) => somme(r, (e) => n(e, 'biomasse_kg')) },
    {
      libelle: 'Marge potentielle récoltes',
      estMontant: true,
      // recomputed from the base fields: the stored marge_cycle may be stale
      formule: (r) => somme(r, (e) => n(e, 'biomasse_kg') * margeParKg(e)),
    },
    { libelle: 'Total étangs & bassins', estMontant: false, formule: (r) => r.length },
  ],
  documents: [
    {
      id: 'registre-etangs-piscicoles-a4',
      nom: 'Registre officiel des étangs, bassins, biomasse et pêches de contrôle A4',
    },
  ],
  exemples: [
    {
      code_bassin: 'ETG-OND-001',
      designation: 'Étang en terre E1 (400 m²) — Tilapia Niloticus',
      type_ouvrage: 'Étang en terre — Tilapia',
      effectif_poissons: 1150,
      biomasse_kg: 415,
      cout_revient: 1650,
      prix_unitaire: 2500,
      statut: 'Prêt pour vidange / Pêche',
      observations:
        'Empoissonné le 18/05/2026 (1 250 alevins, survie 92 %) ; pêche contrôle 360 g moyen, eau vert-clair pH 7,2.',
    },
    {
      code_bassin: 'ETG-OND-002',
      designation: 'Bassin béton B2 (24 m³) — Poissons-chats Clarias',
      type_ouvrage: 'Bassin béton — Poisson-chat',
      effectif_poissons: 880,
      biomasse_kg: 560,
      cout_revient: 1850,
      prix_unitaire: 2800,
      statut: 'En grossissement sain',
      observations:
        'Renouvellement eau 30 % tous les 3 jours ; poids moyen 640 g à 5 mois, vidange totale planifiée sous 15 jours.',
    },
    {
      code_bassin: 'ETG-OND-003',
      designation: 'Étang en terre E2 (350 m²) — Polyculture Tilapia / Silure',
      type_ouvrage: 'Étang en terre — Polyculture',
      effectif_poissons: 1020,
      biomasse_kg: 185,
      cout_revient: 1500,
      prix_unitaire: 2600,
      statut: 'En grossissement sain',
      observations:
        'Empoissonné il y a 75 jours (900 tilapias + 120 silures régulateurs) ; nourrissage 2 fois/jour granulés 3 mm.',
    },
  ],
};
