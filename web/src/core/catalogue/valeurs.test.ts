import { describe, expect, it } from 'vitest';
import {
  MODULES,
  estChampMontant,
  estChampTelephone,
  moduleParId,
  numeroAuto,
  rafraichirCalcules,
  valeursParDefaut,
} from './index';
import type { ModuleDef, TypeChamp, Valeurs } from './index';

function mod(id: string): ModuleDef {
  const m = moduleParId(id);
  if (!m) throw new Error(`module absent : ${id}`);
  return m;
}

describe('computed fields', () => {
  const cas: [string, string, Valeurs, Record<string, number>][] = [
    ['sale paid in full', 'module1', { quantite: 85, prix_unitaire: 2800, montant_verse: 238000 }, { montant_total: 238000, reste_a_payer: 0 }],
    ['overpaid sale keeps a zero balance', 'module1', { quantite: 85, prix_unitaire: 2800, montant_verse: 300000 }, { montant_total: 238000, reste_a_payer: 0 }],
    ['part-paid sale', 'module1', { quantite: 60, prix_unitaire: 2500, montant_verse: 100000 }, { montant_total: 150000, reste_a_payer: 50000 }],
    ['empty quantity', 'module1', { quantite: '', prix_unitaire: 2800, montant_verse: '' }, { montant_total: 0, reste_a_payer: 0 }],
    ['numeric texts', 'module1', { quantite: ' 12 ', prix_unitaire: '500', montant_verse: '1000' }, { montant_total: 6000, reste_a_payer: 5000 }],
    ['non-numbers count as 0', 'module1', { quantite: 'douze', prix_unitaire: null, montant_verse: Number.NaN }, { montant_total: 0, reste_a_payer: 0 }],
    ['negative price clamps the total', 'module1', { quantite: 10, prix_unitaire: -300, montant_verse: 0 }, { montant_total: 0, reste_a_payer: 0 }],
    ['a negative payment raises the balance', 'module1', { quantite: 1, prix_unitaire: 100, montant_verse: -50 }, { montant_total: 100, reste_a_payer: 150 }],
    ['pond margin', 'module2', { prix_unitaire: 2500, cout_revient: 1650 }, { marge_cycle: 850 }],
    ['pond sold below cost', 'module2', { prix_unitaire: 1000, cout_revient: 1650 }, { marge_cycle: 0 }],
    ['pond without cost', 'module2', { prix_unitaire: 1000 }, { marge_cycle: 1000 }],
    ['stock value', 'module3', { stock_actuel: 18, prix_unitaire: 15500 }, { valeur_stock: 279000 }],
    ['negative stock', 'module3', { stock_actuel: -2, prix_unitaire: 15500 }, { valeur_stock: 0 }],
  ];
  it.each(cas)('%s', (_nom, id, entree, attendu) => {
    const res = rafraichirCalcules(mod(id), entree);
    expect(res).toMatchObject(attendu);
    // the other values come back untouched
    for (const [k, v] of Object.entries(entree)) expect(res[k]).toBe(v);
  });

  it('replaces a stale stored value and leaves the input object alone', () => {
    const entree = { quantite: 2, prix_unitaire: 10, montant_verse: 0, montant_total: 999 };
    expect(rafraichirCalcules(mod('module1'), entree).montant_total).toBe(20);
    expect(entree.montant_total).toBe(999);
  });

  it('leaves modules without computed fields unchanged', () => {
    const v = { montant_entree: 5, montant_sortie: 2, statut: 'Validé' };
    expect(rafraichirCalcules(mod('module5'), v)).toEqual(v);
    expect(rafraichirCalcules(mod('module4'), v)).toEqual(v);
  });
});

describe('money and telephone predicates', () => {
  const montants: [string, TypeChamp, boolean][] = [
    ['prix_unitaire', 'montant', true],
    ['montant_total', 'calcule', true],
    ['reste_a_payer', 'calcule', true],
    ['valeur_stock', 'calcule', true],
    ['cout_total_cycle', 'calcule', true],
    ['recette_jour', 'calcule', true],
    ['marge_cycle', 'calcule', false],
    ['montant_total', 'entier', false],
    ['valeur_stock', 'texte', false],
  ];
  it.each(montants)('%s (%s) → %s', (cle, type, attendu) => {
    expect(estChampMontant(cle, type)).toBe(attendu);
  });

  it('finds exactly the money fields of the catalogue', () => {
    const parModule = MODULES.map((m) => m.champs.filter((c) => estChampMontant(c.cle, c.type)).map((c) => c.cle));
    expect(parModule).toEqual([
      ['prix_unitaire', 'montant_total', 'montant_verse', 'reste_a_payer'],
      ['cout_revient', 'prix_unitaire'],
      ['prix_unitaire', 'valeur_stock'],
      [],
      ['montant_entree', 'montant_sortie'],
    ]);
  });

  const tel: [string, boolean][] = [
    ['telephone', true],
    ['tel_bureau', true],
    ['numero_WhatsApp', true],
    ['TELEPHONE', true],
    ['nom_complet', false],
    ['zone_marche', false],
  ];
  it.each(tel)('telephone keypad for %s → %s', (cle, attendu) => {
    expect(estChampTelephone(cle)).toBe(attendu);
  });
});

describe('automatic numbers', () => {
  const cas: [number, string][] = [
    [1764321302427, 'OND-VT-2427'],
    [1764321300427, 'OND-VT-0427'],
    [1764321300000, 'OND-VT-0000'],
    [42, 'OND-VT-0042'],
  ];
  it.each(cas)('%d → %s', (ms, attendu) => {
    expect(numeroAuto('OND-VT-', ms)).toBe(attendu);
  });

  it('proposes the same number to forms opened a multiple of ten seconds apart', () => {
    expect(numeroAuto('CAI-OND-', 1764321302427 + 30000)).toBe(numeroAuto('CAI-OND-', 1764321302427));
  });
});

describe('new-record defaults', () => {
  // seconds 7 and 427 ms: whatever the time zone, the epoch milliseconds end in 7427
  const maintenant = new Date(2026, 10, 28, 12, 0, 7, 427);

  it('fills a new sale', () => {
    expect(valeursParDefaut(mod('module1'), maintenant)).toEqual({
      numero_bon: 'OND-VT-7427',
      date_vente: '28/11/2026',
      date_livraison: '28/11/2026',
      nom_client: '',
      espece_produit: 'Tilapia frais (entier)',
      unite_vente: 'Au kilogramme (kg)',
      quantite: '',
      prix_unitaire: '',
      montant_total: 0,
      montant_verse: '',
      reste_a_payer: 0,
      mode_paiement: 'Espèces',
      statut: 'Commandé / Pêche prévue',
      observations: '',
    });
  });

  const numeros: [string, string, string][] = [
    ['module2', 'code_bassin', 'ETG-OND-7427'],
    ['module3', 'code_intrant', 'ALI-OND-7427'],
    ['module4', 'code_contact', 'CLI-OND-7427'],
    ['module5', 'numero_piece', 'CAI-OND-7427'],
  ];
  it.each(numeros)('numbers a new %s record', (id, cle, attendu) => {
    const v = valeursParDefaut(mod(id), maintenant);
    expect(v[cle]).toBe(attendu);
    expect(Object.keys(v)).toEqual(mod(id).champs.map((c) => c.cle));
  });

  it('gives the first status, today and blank amounts to a new cash operation', () => {
    expect(valeursParDefaut(mod('module5'), maintenant)).toMatchObject({
      date_operation: '28/11/2026',
      type_operation: 'Vente poissons (tilapia / silure)',
      montant_entree: '',
      montant_sortie: '',
      statut: 'Validé',
    });
  });

  it('computes the pond margin of an empty form as 0', () => {
    expect(valeursParDefaut(mod('module2'), maintenant).marge_cycle).toBe(0);
  });
});
