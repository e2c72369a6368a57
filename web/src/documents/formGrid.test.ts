import { moduleParId } from '../core/catalogue';
import type { FieldDef } from '../core/catalogue';
import { formGrid, rowPercentages, widthProfile } from './formGrid';

function rows(moduleId: string): Array<Array<[string, number]>> {
  const grid = formGrid(moduleParId(moduleId)!.champs);
  const out: Array<Array<[string, number]>> = [];
  for (const e of Object.values(grid)) (out[e.ligneIndex] ??= []).push([e.cle, e.pourcentage]);
  return out;
}

describe('form grid of the catalogue', () => {
  it.each([
    ['module1', [
      [['numero_bon', 20], ['date_vente', 20], ['date_livraison', 20], ['nom_client', 40]],
      [['espece_produit', 38], ['unite_vente', 25], ['quantite', 12], ['prix_unitaire', 25]],
      [['montant_total', 34], ['montant_verse', 33], ['reste_a_payer', 33]],
      [['mode_paiement', 50], ['statut', 50]],
      [['observations', 100]],
    ]],
    ['module2', [
      [['code_bassin', 20], ['designation', 40], ['type_ouvrage', 30], ['effectif_poissons', 10]],
      [['biomasse_kg', 20], ['cout_revient', 40], ['prix_unitaire', 40]],
      [['marge_cycle', 50], ['statut', 50]],
      [['observations', 100]],
    ]],
    ['module3', [
      [['code_intrant', 20], ['designation', 40], ['categorie', 30], ['stock_actuel', 10]],
      [['seuil_alerte', 14], ['prix_unitaire', 29], ['valeur_stock', 29], ['statut', 28]],
      [['observations', 100]],
    ]],
    ['module4', [
      [['code_contact', 22], ['nom_complet', 45], ['categorie_contact', 33]],
      [['telephone', 25], ['zone_marche', 25], ['conditions_info', 25], ['statut', 25]],
      [['observations', 100]],
    ]],
    ['module5', [
      [['numero_piece', 29], ['date_operation', 28], ['type_operation', 43]],
      [['libelle_operation', 50], ['mode_paiement', 25], ['montant_entree', 25]],
      [['montant_sortie', 50], ['statut', 50]],
      [['observations', 100]],
    ]],
  ])('%s', (id, expected) => {
    expect(rows(id)).toEqual(expected);
  });
});

describe('row percentages', () => {
  it.each([
    [[40], [100]],
    [[0, 0, 0], [34, 33, 33]],
    [[20, 40, 40], [20, 40, 40]],
    [[20, 20, 30], [29, 28, 43]],
    [[10, 20, 20, 20], [14, 29, 29, 28]],
    // the 10 % floor pushes the total over 100: points come off the largest, at most 4 × n visits
    [[1, 1, 100, 100], [10, 10, 45, 45]],
    [[1, 1, 1, 100], [10, 10, 10, 93]],
  ])('%j → %j', (w, pct) => {
    const got = rowPercentages(w);
    expect(got).toEqual(pct);
  });
});

describe('width profiles', () => {
  const f = (cle: string, type: FieldDef['type'], extra: Partial<FieldDef> = {}): FieldDef =>
    ({ cle, libelle: extra.libelle ?? cle, type, obligatoire: false, court: false, ...extra });
  it.each([
    [f('notes', 'textarea'), 'pleine_largeur'],
    [f('commentaires_x', 'texte'), 'pleine_largeur'],
    [f('nb_sacs', 'texte'), 'compact'],
    [f('x', 'texte', { libelle: "Age de l'animal" }), 'compact'],
    [f('kilometrage', 'entier'), 'modere'],
    [f('effectif_total', 'entier'), 'compact'],
    [f('ref', 'texte'), 'modere'],
    [f('reference_lot', 'texte'), 'modere'],
    [f('choix', 'select', { options: ['court'] }), 'modere'],
    [f('categorie_x', 'select', { options: ['a'] }), 'genereux'],
    [f('responsable', 'texte'), 'etendu'],
    [f('x', 'texte', { libelle: 'Nom complet du client' }), 'etendu'],
    [f('adresse_postale', 'texte'), 'genereux'],
    [f('x', 'texte', { libelle: 'Téléphone fixe' }), 'modere'],
    [f('x', 'texte', { court: true }), 'modere'],
    [f('x', 'texte'), 'genereux'],
  ])('%j → %s', (field, profile) => {
    expect(widthProfile(field)).toBe(profile);
  });
});
