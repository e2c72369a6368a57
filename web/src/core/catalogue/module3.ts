import { REQ_COURT, champ, numero } from './champ';
import { count, n, somme } from './nombres';
import type { ModuleDef, Valeurs } from './types';

const valeurStock = (v: Valeurs) => Math.max(0, n(v, 'stock_actuel') * n(v, 'prix_unitaire'));

const sousSeuil = (e: Valeurs) =>
  n(e, 'stock_actuel') <= n(e, 'seuil_alerte') || e.statut === 'Stock bas à racheter' || e.statut === 'Rupture';

export const MODULE3: ModuleDef = {
  id: 'module3',
  nom: 'Stocks granulés flottants, chaux agricole, filets et matériel',
  nomCourt: 'Aliments & Intrants',
  icone: 'inventaire',
  table: 'stocks_piscicoles',
  objetCentral: 'Intrant piscicole',
  champs: [
    champ('code_intrant', 'Code intrant', 'texte', { ...REQ_COURT, auto: numero('ALI-OND-') }),
    champ('designation', 'Aliment ou matériel', 'texte', { obligatoire: true }),
    champ('categorie', 'Famille intrant', 'select', {
      ...REQ_COURT,
      options: [
        'Granulés démarrage (1–2 mm)',
        'Granulés croissance (3–4 mm)',
        'Granulés finition (4,5–6 mm)',
        'Chaux, Fumier & Traitement eau',
        'Filets sennes, Épuisettes & Balances',
      ],
    }),
    champ('stock_actuel', 'Qté en stock', 'entier', REQ_COURT),
    champ('seuil_alerte', 'Seuil alerte', 'entier', REQ_COURT),
    champ('prix_unitaire', 'Prix achat unit.', 'montant', REQ_COURT),
    champ('valeur_stock', 'Valeur stock', 'calcule', { court: true, calcule: valeurStock }),
    champ('statut', 'Disponibilité', 'statut', {
      ...REQ_COURT,
      options: ['Disponible', 'Stock bas à racheter', 'Rupture', 'Réservé prochain cycle'],
    }),
    champ('observations', 'Taux protéines %, autonomie jours & stockage', 'textarea'),
  ],
  colonnes: ['code_intrant', 'designation', 'categorie', 'stock_actuel', 'prix_unitaire', 'valeur_stock'],
  triDefaut: { colonne: 'designation', sens: 'asc' },
  indicateurs: [
    // recomputed from the base fields, unlike the list column
    { libelle: 'Valeur totale du stock', estMontant: true, formule: (r) => somme(r, valeurStock) },
    { libelle: 'Stocks sous seuil / rupture', estMontant: false, formule: (r) => count(r, sousSeuil) },
    { libelle: 'Intrants disponibles', estMontant: false, formule: (r) => count(r, (e) => e.statut === 'Disponible') },
    { libelle: 'Total références stock', estMontant: false, formule: (r) => r.length },
  ],
  documents: [
    { id: 'inventaire-piscicole-a4', nom: 'Inventaire officiel des granulés flottants, intrants eau et filets A4' },
  ],
  exemples: [
    {
      code_intrant: 'ALI-OND-001',
      designation: 'Granulés flottants 4,5 mm Finition 32 % protéines (Sac 15 kg)',
      categorie: 'Granulés finition (4,5–6 mm)',
      stock_actuel: 18,
      seuil_alerte: 6,
      prix_unitaire: 15500,
      statut: 'Disponible',
      observations: "Stocké sur palettes au sec ; autonomie 16 jours pour l'étang E1 et le bassin B2.",
    },
    {
      code_intrant: 'ALI-OND-002',
      designation: 'Granulés flottants 2 mm Démarrage 42 % protéines (Sac 15 kg)',
      categorie: 'Granulés démarrage (1–2 mm)',
      stock_actuel: 4,
      seuil_alerte: 6,
      prix_unitaire: 18500,
      statut: 'Stock bas à racheter',
      observations: "Prévoir réassort de 10 sacs avant mise en charge de l'étang E3 la semaine prochaine.",
    },
    {
      code_intrant: 'ALI-OND-003',
      designation: 'Chaux vive agricole désinfection étangs (Sac 25 kg)',
      categorie: 'Chaux, Fumier & Traitement eau',
      stock_actuel: 9,
      seuil_alerte: 4,
      prix_unitaire: 7500,
      statut: 'Disponible',
      observations: 'Pour chaulage post-vidange et neutralisation acidité des étangs de terre (100 g/m²).',
    },
  ],
};
