import { describe, expect, it } from 'vitest';
import { evaluerIndicateurs, exemplesCalcules, moduleParId } from './index';
import type { ModuleDef, Valeurs } from './index';

function mod(id: string): ModuleDef {
  const m = moduleParId(id);
  if (!m) throw new Error(`module absent : ${id}`);
  return m;
}

/** Example records as they are stored after generation. */
const exemples = (m: ModuleDef): Valeurs[] => exemplesCalcules(m).map((v) => ({ ...v, est_exemple: true }));

const valeurs = (m: ModuleDef, r: Valeurs[]) => evaluerIndicateurs(m, r).map((i) => i.valeur);

describe('indicators over the examples of each module', () => {
  const cas: [string, number[], boolean[]][] = [
    ['module1', [538000, 50000, 1, 3], [true, true, false, false]],
    ['module2', [3050, 1160, 1088250, 3], [false, false, true, false]],
    ['module3', [420500, 1, 2, 3], [true, false, false, false]],
    ['module4', [2, 1, 3], [false, false, false]],
    ['module5', [488000, 339500, 148500, 3], [true, true, true, false]],
  ];
  it.each(cas)('%s', (id, attendu, montants) => {
    const m = mod(id);
    const res = evaluerIndicateurs(m, exemples(m));
    expect(res.map((i) => i.valeur)).toEqual(attendu);
    expect(res.map((i) => i.estMontant)).toEqual(montants);
    expect(res.map((i) => i.libelle)).toEqual(m.indicateurs.map((i) => i.libelle));
  });
});

describe('examples rule', () => {
  const m1 = mod('module1');
  const reel: Valeurs = {
    quantite: 10,
    prix_unitaire: 1000,
    montant_total: 10000,
    montant_verse: 4000,
    reste_a_payer: 6000,
    statut: 'Livré / Solde dû',
    est_exemple: false,
  };

  it('stops counting the examples once one real record is listed', () => {
    expect(valeurs(m1, [...exemples(m1), reel])).toEqual([10000, 6000, 1, 1]);
  });

  it('gives zeros over an empty list', () => {
    expect(valeurs(m1, [])).toEqual([0, 0, 0, 0]);
    expect(valeurs(mod('module5'), [])).toEqual([0, 0, 0, 0]);
  });

  it('treats a record without the flag as real', () => {
    const { est_exemple: _ignore, ...sansDrapeau } = reel;
    expect(valeurs(m1, [...exemples(m1), sansDrapeau])[3]).toBe(1);
  });
});

describe('module-specific rules', () => {
  it('leaves a cancelled sale out of the money figures but counts it elsewhere', () => {
    const m1 = mod('module1');
    const annulee: Valeurs = { montant_total: 90000, reste_a_payer: 90000, statut: 'Annulée' };
    expect(valeurs(m1, [...exemples(m1).map((e) => ({ ...e, est_exemple: false })), annulee])).toEqual([
      538000, 50000, 2, 4,
    ]);
  });

  it('reads the stored sale totals rather than recomputing them', () => {
    const stale: Valeurs = { quantite: 10, prix_unitaire: 1000, montant_total: 1, reste_a_payer: 2, statut: 'Livré / Solde dû' };
    expect(valeurs(mod('module1'), [stale]).slice(0, 2)).toEqual([1, 2]);
  });

  it('recomputes the pond margin from the base fields, clamped at 0 per pond', () => {
    const r: Valeurs[] = [
      { biomasse_kg: 100, prix_unitaire: 2000, cout_revient: 1500, marge_cycle: 999999 },
      { biomasse_kg: 50, prix_unitaire: 1000, cout_revient: 1800, marge_cycle: 0 },
      { biomasse_kg: '', prix_unitaire: 3000, cout_revient: 0 },
    ];
    expect(valeurs(mod('module2'), r)).toEqual([0, 150, 50000, 3]);
  });

  it('counts a stock item once whether it is at the threshold, low or out', () => {
    const r: Valeurs[] = [
      { stock_actuel: 6, seuil_alerte: 6, prix_unitaire: 100, statut: 'Disponible' },
      { stock_actuel: 1, seuil_alerte: 6, prix_unitaire: 100, statut: 'Rupture' },
      { stock_actuel: 10, seuil_alerte: 2, prix_unitaire: 100, statut: 'Stock bas à racheter' },
      { stock_actuel: 10, seuil_alerte: 2, prix_unitaire: 100, statut: 'Réservé prochain cycle' },
      // empty fields read as 0: 0 <= 0
      { statut: 'Réservé prochain cycle' },
    ];
    expect(valeurs(mod('module3'), r)).toEqual([2700, 4, 1, 5]);
  });

  it('recomputes the stock value from the base fields, ignoring a stale one', () => {
    expect(valeurs(mod('module3'), [{ stock_actuel: 3, prix_unitaire: 200, valeur_stock: 1, seuil_alerte: 0 }])[0]).toBe(600);
  });

  it('lets the farm profit go negative and ignores cancelled operations', () => {
    const r: Valeurs[] = [
      { montant_entree: 1000, montant_sortie: 0, statut: 'Validé' },
      { montant_entree: 0, montant_sortie: 5000, statut: 'À pointer' },
      { montant_entree: 700000, montant_sortie: 0, statut: 'Annulée' },
    ];
    expect(valeurs(mod('module5'), r)).toEqual([1000, 5000, -4000, 1]);
  });

  it('counts the address book by status groups', () => {
    const r: Valeurs[] = ['Acheteur fidèle', 'Client régulier', 'Technicien piscicole', 'Autre'].map((statut) => ({ statut }));
    expect(valeurs(mod('module4'), r)).toEqual([2, 1, 4]);
  });
});
