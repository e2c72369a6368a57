import { MODULES, moduleParId } from './catalogue';
import type { FieldDef } from './catalogue';
import { estimateWidthEm, fieldPresentation, phonePairing, shortLabel, type FieldLike } from './fieldLabels';

function field(moduleId: string, cle: string): FieldDef {
  const f = moduleParId(moduleId)!.champs.find((c) => c.cle === cle);
  if (!f) throw new Error(`${moduleId}.${cle}`);
  return f;
}

describe('short label and hint of catalogue fields', () => {
  it.each([
    ['module1', 'quantite', 'Poids / Qté', 'Kg'],
    ['module2', 'biomasse_kg', 'Biomasse est.', 'Kg'],
    ['module4', 'nom_complet', 'Nom / Marché /', 'Renseigner : nom / marché /'],
    ['module1', 'observations', 'N° étang/bassin', 'G'],
    ['module2', 'observations', 'Date empoissonnement', 'PH/O2'],
    ['module3', 'observations', 'Taux protéines %', 'Notes facultatives'],
    ['module4', 'observations', 'Espèces préférées', 'Notes facultatives'],
    ['module5', 'observations', 'Code étang/bassin', 'Notes facultatives'],
    ['module1', 'prix_unitaire', 'Prix unitaire (FCFA)', 'Chiffres uniquement (espaces auto)'],
    ['module1', 'montant_total', 'Total facture (FCFA)', 'Calcul automatique en temps réel'],
    ['module1', 'reste_a_payer', 'Solde à payer (FCFA)', 'Calcul automatique en temps réel'],
    ['module3', 'valeur_stock', 'Valeur stock', 'Calcul automatique en temps réel'],
    ['module2', 'marge_cycle', 'Marge nette / kg', 'Calcul automatique en temps réel'],
    ['module1', 'statut', 'État vente', 'Choisir une option'],
  ])('%s.%s → %s', (m, cle, label, hint) => {
    const p = fieldPresentation(field(m, cle));
    expect(p.label).toBe(label);
    expect(p.hint).toBe(hint);
    expect(p.tooltip).toBe(`${p.labelComplet} — ${hint}`);
  });

  it('uses the display currency for the money suffix', () => {
    expect(shortLabel(field('module1', 'prix_unitaire'), 'CDF')).toBe('Prix unitaire (CDF)');
  });

  it.each<[string, string, string]>([
    ['Numéro de la facture', 'texte', 'N° facture'],
    ["Numero d'ordre", 'texte', 'N° ordre'],
    ["Date d'expiration du permis", 'date', 'Fin permis'],
    ['Montant total encaissé', 'montant', 'Total encaissé (FCFA)'],
    ['Montant restant à payer (FCFA)', 'montant', 'Reste à payer (FCFA)'],
    ['Nombre total de sacs', 'entier', 'Nb sacs'],
    ["Référence du lot", 'texte', 'Réf. lot'],
    ["Référence de l'article", 'texte', "Réf. de l'article"],
    ['Valeur officielle constatée', 'texte', 'Valeur'],
    ['', 'texte', 'Cle_test'],
    ['Désignation complète du lot de poissons vendus au marché', 'texte', 'Désignation complète'],
  ])('rewrites %j', (libelle, type, expected) => {
    const f = { cle: 'cle_test', libelle, type } as FieldLike;
    expect(shortLabel(f)).toBe(expected);
  });

  it.each([
    ['module1', 'nom_client', 'Saisir client / mareyeuse'],
    ['module1', 'prix_unitaire', 'Ex. 25 000'],
    ['module1', 'quantite', 'Ex. 1'],
    ['module4', 'telephone', 'Ex. +242 06 123 45 67'],
    ['module1', 'observations', 'Précisions ou notes (facultatif)'],
  ])('placeholder of %s.%s', (m, cle, ph) => {
    expect(fieldPresentation(field(m, cle)).placeholder).toBe(ph);
  });
});

describe('label width and half-row flag', () => {
  it.each([
    ['Statut *', 3.94],
    ['N° bon récolte *', 7.84],
    ['Date pêche / vente *', 9.94],
    ['MW@#%', 4.6],
  ])('%s is %s em', (text, em) => {
    expect(estimateWidthEm(text)).toBe(em);
  });

  it.each([
    ['module1', 'numero_bon', true],
    ['module1', 'date_vente', false],
    ['module1', 'espece_produit', false],
    ['module1', 'observations', false],
    ['module1', 'unite_vente', true],
  ])('%s.%s half-row: %s', (m, cle, half) => {
    expect(fieldPresentation(field(m, cle)).compatibleDemiColonne).toBe(half);
  });
});

describe('phone pairing', () => {
  it('pairs module 1 as expected', () => {
    const pairs = phonePairing(moduleParId('module1')!.champs);
    const half = Object.entries(pairs).filter(([, v]) => v === 'half').map(([k]) => k);
    expect(half.sort()).toEqual(['mode_paiement', 'quantite', 'statut', 'unite_vente']);
    expect(Object.keys(pairs)).toHaveLength(moduleParId('module1')!.champs.length);
  });

  it('leaves every field of module 4 full width', () => {
    const pairs = phonePairing(moduleParId('module4')!.champs);
    expect(Object.values(pairs).every((v) => v === 'full')).toBe(true);
  });

  it('gives a lone pending half-row field the full width', () => {
    const f = (cle: string): FieldLike => ({ cle, libelle: 'Qté', type: 'entier' });
    expect(phonePairing([f('a'), f('b'), f('c')])).toEqual({ a: 'half', b: 'half', c: 'full' });
  });

  it('every module is covered', () => {
    for (const m of MODULES) expect(Object.keys(phonePairing(m.champs)).sort()).toEqual(m.champs.map((c) => c.cle).sort());
  });
});
