import { REQ_COURT, champ, numero } from './champ';
import { count } from './nombres';
import type { ModuleDef } from './types';

const ACHETEURS = ['Acheteur fidèle', 'Client régulier'];
const FOURNISSEURS = ['Écloserie / Fournisseur', 'Technicien piscicole'];

export const MODULE4: ModuleDef = {
  id: 'module4',
  nom: 'Carnet mareyeuses, braiseurs, écloseries et provenderies',
  nomCourt: 'Mareyeuses & Écloseries',
  icone: 'document',
  table: 'clients_partenaires',
  objetCentral: 'Contact piscicole',
  champs: [
    champ('code_contact', 'Code fiche', 'texte', { ...REQ_COURT, auto: numero('CLI-OND-') }),
    champ('nom_complet', 'Nom / Marché / Écloserie', 'texte', { obligatoire: true }),
    champ('categorie_contact', 'Rôle partenaire', 'select', {
      ...REQ_COURT,
      options: [
        'Mareyeuse / Revendeuse marché',
        'Nganda, Braiseur ou Restaurant',
        'Hôtel & Supermarché',
        'Écloserie alevins certifiés',
        'Fournisseur granulés & matériel',
      ],
    }),
    champ('telephone', 'Téléphone / WhatsApp', 'texte', REQ_COURT),
    champ('zone_marche', 'Marché / Localité', 'texte', REQ_COURT),
    champ('conditions_info', 'Calibre / Conditions', 'texte', { court: true }),
    champ('statut', 'Statut', 'statut', {
      ...REQ_COURT,
      options: ['Acheteur fidèle', 'Client régulier', 'Écloserie / Fournisseur', 'Technicien piscicole'],
    }),
    champ('observations', 'Espèces préférées, jours de vidange & historique', 'textarea'),
  ],
  colonnes: ['code_contact', 'nom_complet', 'categorie_contact', 'telephone', 'zone_marche', 'statut'],
  triDefaut: { colonne: 'nom_complet', sens: 'asc' },
  indicateurs: [
    {
      libelle: 'Mareyeuses & acheteurs',
      estMontant: false,
      formule: (r) => count(r, (e) => ACHETEURS.includes(e.statut as string)),
    },
    {
      libelle: 'Écloseries & techniciens',
      estMontant: false,
      formule: (r) => count(r, (e) => FOURNISSEURS.includes(e.statut as string)),
    },
    { libelle: 'Total carnet piscicole', estMontant: false, formule: (r) => r.length },
  ],
  documents: [
    {
      id: 'carnet-piscicole-a4',
      nom: 'Carnet officiel des mareyeuses, braiseurs, écloseries et fournisseurs A4',
    },
  ],
  exemples: [
    {
      code_contact: 'CLI-OND-001',
      nom_complet: 'Maman Solange — Poissons Frais Marché Poto-Poto',
      categorie_contact: 'Mareyeuse / Revendeuse marché',
      telephone: '+242 06 614 27 35',
      zone_marche: 'Poto-Poto — Marché Central',
      conditions_info: '70 à 120 kg silures vifs par vidange',
      statut: 'Acheteur fidèle',
      observations:
        "Se déplace à la ferme dès 5 h avec ses bassines aérées ; paiement comptant au bord de l'étang.",
    },
    {
      code_contact: 'CLI-OND-002',
      nom_complet: 'Écloserie Piscicole Moderne de Djoumouna',
      categorie_contact: 'Écloserie alevins certifiés',
      telephone: '+242 05 538 61 09',
      zone_marche: 'Djoumouna — Périphérie Sud',
      conditions_info: 'Alevins Clarias & Tilapia monosexe sur commande',
      statut: 'Écloserie / Fournisseur',
      observations: 'Fournit des alevins calibrés 10–15 g avec emballage oxygéné et fiches de souche.',
    },
    {
      code_contact: 'CLI-OND-003',
      nom_complet: 'Nganda & Braiserie La Rivière',
      categorie_contact: 'Nganda, Braiseur ou Restaurant',
      telephone: '+242 06 872 40 18',
      zone_marche: 'Talangaï — Avenue Marien Ngouabi',
      conditions_info: '50 à 70 kg tilapia ≥ 350 g chaque week-end',
      statut: 'Client régulier',
      observations:
        'Exige du tilapia frais livré sous glace avant midi le vendredi ; règlement 2/3 comptant, solde lundi.',
    },
  ],
};
