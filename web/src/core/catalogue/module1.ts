import { AUJOURDHUI, MODES_PAIEMENT, REQ_COURT, champ, numero } from './champ';
import { count, n, nonAnnule, somme } from './nombres';
import type { ModuleDef, Valeurs } from './types';

const montantTotal = (v: Valeurs) => Math.max(0, n(v, 'quantite') * n(v, 'prix_unitaire'));

const STATUTS_SOLDES = ['Pesé & Payé comptant', 'Enlevé étang & Soldé'];

export const MODULE1: ModuleDef = {
  id: 'module1',
  nom: 'Ventes poissons frais, fumés, pêches de récolte et règlements',
  nomCourt: 'Ventes & Récoltes',
  icone: 'document',
  table: 'ventes_piscicoles',
  objetCentral: 'Vente piscicole',
  champs: [
    champ('numero_bon', 'N° bon récolte', 'texte', { ...REQ_COURT, auto: numero('OND-VT-') }),
    champ('date_vente', 'Date pêche / vente', 'date', { ...REQ_COURT, auto: AUJOURDHUI }),
    champ('date_livraison', 'Date enlèvement', 'date', { ...REQ_COURT, auto: AUJOURDHUI }),
    champ('nom_client', 'Client / Mareyeuse', 'texte', { obligatoire: true }),
    champ('espece_produit', 'Espèce & présentation', 'select', {
      ...REQ_COURT,
      options: [
        'Tilapia frais (entier)',
        'Poisson-chat / Silure vif',
        'Poisson-chat fumé',
        'Tilapia calibré braiseur',
        "Lot d'alevins calibrés",
      ],
    }),
    champ('unite_vente', 'Unité facturée', 'select', {
      ...REQ_COURT,
      options: ['Au kilogramme (kg)', 'Par bassine / caisse', "Par lot d'alevins", 'Par pièce calibrée'],
    }),
    champ('quantite', 'Poids (kg) / Qté', 'entier', REQ_COURT),
    champ('prix_unitaire', 'Prix unitaire', 'montant', REQ_COURT),
    champ('montant_total', 'Total facture', 'calcule', { court: true, calcule: montantTotal }),
    champ('montant_verse', 'Montant reçu', 'montant', REQ_COURT),
    champ('reste_a_payer', 'Solde à payer', 'calcule', {
      court: true,
      calcule: (v) => Math.max(0, montantTotal(v) - n(v, 'montant_verse')),
    }),
    champ('mode_paiement', 'Paiement', 'select', { ...REQ_COURT, options: MODES_PAIEMENT }),
    champ('statut', 'État vente', 'statut', {
      ...REQ_COURT,
      options: ['Commandé / Pêche prévue', 'Pesé & Payé comptant', 'Livré / Solde dû', 'Enlevé étang & Soldé'],
    }),
    champ('observations', 'N° étang/bassin, poids moyen (g) & glace', 'textarea'),
  ],
  colonnes: ['numero_bon', 'date_vente', 'nom_client', 'espece_produit', 'montant_total', 'reste_a_payer'],
  triDefaut: { colonne: 'date_vente', sens: 'desc' },
  indicateurs: [
    {
      libelle: "Chiffre d'affaires piscicole",
      estMontant: true,
      // stored computed values are read as they are, never recomputed here
      formule: (r) => somme(r.filter(nonAnnule), (e) => n(e, 'montant_total')),
    },
    {
      libelle: 'Soldes mareyeuses à recouvrer',
      estMontant: true,
      formule: (r) => somme(r.filter(nonAnnule), (e) => n(e, 'reste_a_payer')),
    },
    {
      libelle: 'Pêches / soldes en cours',
      estMontant: false,
      formule: (r) => count(r, (e) => !STATUTS_SOLDES.includes(e.statut as string)),
    },
    { libelle: 'Total bons de récolte', estMontant: false, formule: (r) => r.length },
  ],
  documents: [{ id: 'bon-vente-piscicole-a4', nom: 'Bon de pesée officiel et facture de récolte piscicole A4' }],
  exemples: [
    {
      numero_bon: 'OND-VT-001',
      date_vente: '28/11/2026',
      date_livraison: '28/11/2026',
      nom_client: 'Maman Solange — Mareyeuse Marché Poto-Poto',
      espece_produit: 'Poisson-chat / Silure vif',
      unite_vente: 'Au kilogramme (kg)',
      quantite: 85,
      prix_unitaire: 2800,
      montant_verse: 238000,
      mode_paiement: 'Espèces',
      statut: 'Pesé & Payé comptant',
      observations:
        'Vidange partielle Bassin Béton B2 ; silures Clarias poids moyen 680 g livrés vifs en fûts aérés, payés comptant.',
    },
    {
      numero_bon: 'OND-VT-002',
      date_vente: '27/11/2026',
      date_livraison: '28/11/2026',
      nom_client: 'Nganda & Braiserie La Rivière (Talangaï)',
      espece_produit: 'Tilapia calibré braiseur',
      unite_vente: 'Au kilogramme (kg)',
      quantite: 60,
      prix_unitaire: 2500,
      montant_verse: 100000,
      mode_paiement: 'MTN Mobile Money',
      statut: 'Livré / Solde dû',
      observations:
        'Récolte Étang de terre E1 (tilapias Niloticus 350–420 g sous glace) ; solde 50 000 FCFA convenu lundi.',
    },
    {
      numero_bon: 'OND-VT-003',
      date_vente: '26/11/2026',
      date_livraison: '26/11/2026',
      nom_client: "Ferme Piscicole de l'Alima (Kintélé)",
      espece_produit: "Lot d'alevins calibrés",
      unite_vente: "Par lot d'alevins",
      quantite: 15,
      prix_unitaire: 10000,
      montant_verse: 150000,
      mode_paiement: 'Airtel Money',
      statut: 'Enlevé étang & Soldé',
      observations:
        "15 lots de 100 alevins tilapia monosexe 12 g conditionnés sous oxygène ; enlevés à l'étang à 6 h.",
    },
  ],
};
