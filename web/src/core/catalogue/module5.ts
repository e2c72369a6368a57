import { AUJOURDHUI, MODES_PAIEMENT, REQ_COURT, champ, numero } from './champ';
import { count, n, nonAnnule, somme } from './nombres';
import type { ModuleDef } from './types';

export const MODULE5: ModuleDef = {
  id: 'module5',
  nom: 'Caisse ferme piscicole, alevins, granulés, digues et bénéfice',
  nomCourt: 'Caisse & Résultat',
  icone: 'banque',
  table: 'caisse_piscicole',
  objetCentral: 'Opération ferme',
  champs: [
    champ('numero_piece', 'N° pièce caisse', 'texte', { ...REQ_COURT, auto: numero('CAI-OND-') }),
    champ('date_operation', 'Date opération', 'date', { ...REQ_COURT, auto: AUJOURDHUI }),
    champ('type_operation', 'Type opération', 'select', {
      ...REQ_COURT,
      options: [
        'Vente poissons (tilapia / silure)',
        'Vente alevins & prestations',
        'Achat alevins & transport oxygène',
        'Achat granulés flottants & sons',
        'Entretien étangs, pompes & carburant',
        "Main-d'œuvre pêche, glace & gardiennage",
      ],
    }),
    champ('libelle_operation', 'Motif & bon', 'texte', { obligatoire: true }),
    champ('mode_paiement', 'Mode paiement', 'select', { ...REQ_COURT, options: MODES_PAIEMENT }),
    // both amounts are required: the one that does not apply holds 0
    champ('montant_entree', 'Entrée caisse', 'montant', REQ_COURT),
    champ('montant_sortie', 'Sortie / Charge', 'montant', REQ_COURT),
    champ('statut', 'Validation', 'statut', {
      ...REQ_COURT,
      options: ['Validé', 'À pointer', 'Justificatif en attente'],
    }),
    champ('observations', 'Code étang/bassin, facture ou reçu', 'textarea'),
  ],
  colonnes: ['numero_piece', 'date_operation', 'type_operation', 'libelle_operation', 'montant_entree', 'montant_sortie'],
  triDefaut: { colonne: 'date_operation', sens: 'desc' },
  indicateurs: [
    {
      libelle: 'Total recettes piscicoles',
      estMontant: true,
      formule: (r) => somme(r.filter(nonAnnule), (e) => n(e, 'montant_entree')),
    },
    {
      libelle: 'Alevins, granulés & charges',
      estMontant: true,
      formule: (r) => somme(r.filter(nonAnnule), (e) => n(e, 'montant_sortie')),
    },
    {
      libelle: 'Bénéfice net ferme',
      estMontant: true,
      // may be negative
      formule: (r) => somme(r.filter(nonAnnule), (e) => n(e, 'montant_entree') - n(e, 'montant_sortie')),
    },
    { libelle: 'Opérations validées', estMontant: false, formule: (r) => count(r, (e) => e.statut === 'Validé') },
  ],
  documents: [
    {
      id: 'journal-caisse-piscicole-a4',
      nom: 'Journal de caisse ferme piscicole, coûts par étang et bénéfice net A4',
    },
  ],
  exemples: [
    {
      numero_piece: 'CAI-OND-501',
      date_operation: '28/11/2026',
      type_operation: 'Vente poissons (tilapia / silure)',
      libelle_operation: 'Encaissements vidange Bassin B2 (85 kg silures) + acompte Tilapia E1 + alevins',
      mode_paiement: 'Espèces',
      montant_entree: 488000,
      montant_sortie: 0,
      statut: 'Validé',
      observations: 'Recettes rattachées aux bons OND-VT-001, OND-VT-002 et OND-VT-003.',
    },
    {
      numero_piece: 'CAI-OND-502',
      date_operation: '27/11/2026',
      type_operation: 'Achat granulés flottants & sons',
      libelle_operation: 'Achat 14 sacs granulés flottants 4,5 mm + 4 sacs démarrage 2 mm',
      mode_paiement: 'MTN Mobile Money',
      montant_entree: 0,
      montant_sortie: 291000,
      statut: 'Validé',
      observations: 'Facture fournisseur provenderie archivée ; stock aliments mis à jour.',
    },
    {
      numero_piece: 'CAI-OND-503',
      date_operation: '26/11/2026',
      type_operation: 'Entretien étangs, pompes & carburant',
      libelle_operation: 'Carburant motopompe vidange + 6 barres glace + équipe 3 manœuvres pêche',
      mode_paiement: 'Espèces',
      montant_entree: 0,
      montant_sortie: 48500,
      statut: 'Validé',
      observations: 'Charges directes de récolte imputées à l\'étang E1 et au bassin B2.',
    },
  ],
};
