import { MODULES, moduleParId } from '../../core/catalogue';
import type { ModuleDef } from '../../core/catalogue';
import { badgeColour, columnTotal, compactColumns, compactShortLabel, recordLabel } from './compact';

describe('phone list columns', () => {
  it.each([
    ['module1', [['numero_bon', 'Réf.', 'left'], ['date_vente', 'Date', 'center'], ['montant_total', 'Total facture', 'right']]],
    ['module2', [['code_bassin', 'Code', 'left'], ['designation', 'Ouvrage', 'left'], ['prix_unitaire', 'Prix', 'right']]],
    ['module3', [['code_intrant', 'Code intrant', 'left'], ['designation', 'Aliment', 'left'], ['prix_unitaire', 'Prix', 'right']]],
    ['module4', [['code_contact', 'Code fiche', 'left'], ['nom_complet', 'Nom / Marché', 'left'], ['statut', 'Statut', 'center']]],
    ['module5', [['numero_piece', 'Réf.', 'left'], ['date_operation', 'Date', 'center'], ['montant_entree', 'Entrée caisse', 'right']]],
  ])('%s', (id, expected) => {
    const cols = compactColumns(moduleParId(id)!).map((c) => [c.field.cle, c.label, c.align]);
    expect(cols).toEqual(expected);
  });

  it('keeps a status column after two others and puts the money column in place of the last', () => {
    const base = moduleParId('module1')!;
    const m: ModuleDef = { ...base, colonnes: ['nom_client', 'statut', 'espece_produit', 'unite_vente', 'montant_verse', 'quantite'] };
    expect(compactColumns(m).map((c) => c.field.cle)).toEqual(['nom_client', 'montant_verse', 'statut']);
  });

  it('falls back to the first three fields without list columns', () => {
    const base = moduleParId('module4')!;
    expect(compactColumns({ ...base, colonnes: [] }).map((c) => c.field.cle)).toEqual(['code_contact', 'nom_complet', 'categorie_contact']);
  });

  it('never exceeds three data columns plus status for any module', () => {
    for (const m of MODULES) expect(compactColumns(m).length).toBeLessThanOrEqual(3);
  });
});

describe('short column labels', () => {
  it.each([
    ['Immatriculation du camion', 'Véhicule'],
    ['Numéro de pièce', 'Réf.'],
    ['Catégorie client', 'Cat.'],
    ['Date pêche / vente', 'Date'],
    ['Montant réellement versé', 'Versé'],
    ['Montant attendu (FCFA)', 'Attendu'],
    ['Reste a verser', 'Arriéré'],
    ['Total des arriérés', 'Arriéré'],
    ['Solde à payer', 'Solde'],
    ['Cout total du cycle', 'Coût'],
    ['Montant reçu', 'Montant'],
    ['Prix achat unit.', 'Prix'],
    ['Statut', 'Statut'],
    ['Total facture', 'Total facture'],
    ['Aliment ou matériel', 'Aliment'],
    ['Un libellé vraiment interminable', 'Un libellé v'],
  ])('%s → %s', (l, s) => expect(compactShortLabel(l)).toBe(s));
});

describe('totals, badges and record labels', () => {
  it('sums finite values only, rounded to the cent', () => {
    expect(columnTotal([{ a: 0.105 }, { a: '0.2' }, { a: '' }, { a: 'abc' }, {}, { a: Infinity }], 'a')).toBe(0.31);
  });

  it.each([
    ['Pesé & Payé comptant', 'vert'],
    ['Validé', 'vert'],
    ['Justificatif en attente', 'orange'],
    ['En cours', 'orange'],
    ['Stock bas à racheter', 'orange'],
    ['Annulée', 'rouge'],
    ['Archivé', 'gris'],
    ['Rupture', 'neutre'],
  ])('%s is %s', (s, c) => expect(badgeColour(s)).toBe(c));

  it.each([
    [{ id: 'u1', designation: '  Bassin B2 ', code_bassin: 'ETG' }, 'Bassin B2'],
    [{ id: 'u2', nom_complet: ' ', designation: 'X' }, 'X'],
    [{ id: 'u3', numero_bon: 'OND-VT-1' }, 'OND-VT-1'],
    [{ id: 'u4', numero_bon: ' ' }, 'u4'],
    [{ numero_bon: 'OND-VT-1', code_x: 'C' }, 'OND-VT-1'],
    [{ reference_x: '', code_x: 'C' }, 'C'],
    [{ autre: 'x' }, ''],
  ])('%j → %s', (r, l) => expect(recordLabel(r)).toBe(l));
});
