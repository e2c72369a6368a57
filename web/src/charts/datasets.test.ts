import { describe, expect, it } from 'vitest';
import { MODULE1, MODULE2, MODULE3, MODULE5, evaluerIndicateurs, exemplesCalcules } from '../core/catalogue';
import { balancesData, cashData, pondsData, salesData, stocksData, UNIT_KG, UNIT_LOTS } from './datasets';
import { bucketByMonth, lastMonths } from './months';
import { cashReading, datingNotes, salesReading } from './readings';

// 14 December 2026, local time
const TODAY = new Date(2026, 11, 14);

const sale = (date_vente: unknown, montant_total: number, extra: Record<string, unknown> = {}) => ({
  date_vente,
  montant_total,
  reste_a_payer: 0,
  unite_vente: UNIT_KG,
  quantite: 10,
  statut: 'Pesé & Payé comptant',
  ...extra,
});

describe('month window', () => {
  it.each([
    [new Date(2026, 11, 14), '2026-01', '2026-12'],
    [new Date(2027, 0, 31), '2026-02', '2027-01'],
    [new Date(2024, 2, 31), '2023-04', '2024-03'],
  ])('the twelve months ending with %s', (today, first, last) => {
    const m = lastMonths(today);
    expect(m).toHaveLength(12);
    expect([m[0].cle, m[11].cle]).toEqual([first, last]);
    expect(new Set(m.map((x) => x.cle)).size).toBe(12);
  });

  it('places each record in its month and counts the others apart', () => {
    const recs = [
      { d: '01/01/2026' },
      { d: '31/12/2026' },
      { d: '29/02/2024' }, // before the window
      { d: '01/01/2027' }, // after it
      { d: '2026-11-28' }, // ISO text: not a register date
      { d: '31/11/2026' }, // no such day
      { d: '' },
      { d: 20261128 },
      {},
      { d: ' 28/11/2026 ' }, // the strict check trims, as at save
    ];
    const b = bucketByMonth(recs, 'd', lastMonths(TODAY));
    expect(b.parMois[0]).toEqual([recs[0]]);
    expect(b.parMois[11]).toEqual([recs[1]]);
    expect(b.parMois[10]).toEqual([recs[9]]);
    expect(b.avant).toEqual([recs[2]]);
    expect(b.apres).toBe(1);
    expect(b.sansDate).toBe(5);
  });
});

describe('sales by month', () => {
  it('sums revenue without cancelled sales, kilograms and lots apart, and counts undated sales', () => {
    const recs = [
      sale('02/12/2026', 1000, { quantite: 85 }),
      sale('03/12/2026', 5000, { statut: 'Annulée', quantite: 40 }),
      sale('05/12/2026', 700, { unite_vente: UNIT_LOTS, quantite: 15 }),
      sale('06/12/2026', 300, { unite_vente: 'Par bassine / caisse', quantite: 4 }),
      sale('10/11/2026', '2500' as unknown as number, { quantite: '60' }),
      sale('pas de date', 999),
      sale('15/01/2027', 999),
    ];
    const d = salesData(recs, TODAY);
    expect(d.mois[11]).toMatchObject({ cle: '2026-12', chiffre: 2000, kg: 85, lots: 15 });
    expect(d.mois[10]).toMatchObject({ cle: '2026-11', chiffre: 2500, kg: 60, lots: 0 });
    expect(d.mois.slice(0, 10).every((m) => m.chiffre === 0 && m.kg === 0)).toBe(true);
    expect([d.sansDate, d.apres]).toEqual([1, 1]);
  });

  it.each([
    // this month to date against last month to the same day
    ['growth', [sale('14/12/2026', 1180), sale('15/12/2026', 9999), sale('14/11/2026', 1000), sale('15/11/2026', 5000)], 1180, 1000, 18],
    ['fall', [sale('01/12/2026', 500), sale('01/11/2026', 1000)], 500, 1000, -50],
    ['nothing last month', [sale('01/12/2026', 500), sale('20/11/2026', 1000)], 500, 0, null],
  ])('%s', (_, recs, courant, precedent, variation) => {
    expect(salesData(recs, TODAY).aDate).toEqual({ jour: 14, courant, precedent, variation });
  });

  it('draws the examples only while no real sale exists, as the indicator cards do', () => {
    const ex = exemplesCalcules(MODULE1).map((e) => ({ ...e, est_exemple: true }));
    const withEx = salesData(ex, new Date(2026, 10, 30));
    expect(withEx.exemples).toBe(true);
    expect(withEx.mois[11].chiffre).toBe(538000);
    const real = salesData([...ex, sale('29/11/2026', 10)], new Date(2026, 10, 30));
    expect(real.exemples).toBe(false);
    expect(real.mois[11].chiffre).toBe(10);
    expect(salesData([], TODAY)).toMatchObject({ vide: true, exemples: false });
  });
});

describe('balances due', () => {
  it('keeps the ten largest clients, the rest summed apart, cancelled sales out', () => {
    const recs = [];
    for (let i = 1; i <= 12; i++) recs.push(sale('01/12/2026', 0, { nom_client: `Client ${i}`, reste_a_payer: i * 100 }));
    recs.push(sale('01/12/2026', 0, { nom_client: ' Client 1 ', reste_a_payer: 1000 })); // same client, spaces around
    recs.push(sale('01/12/2026', 0, { nom_client: 'Client 12', reste_a_payer: 5000, statut: 'Annulée' }));
    recs.push(sale('01/12/2026', 0, { nom_client: '', reste_a_payer: 50 }));
    recs.push(sale('01/12/2026', 0, { nom_client: 'Soldé', reste_a_payer: 0 }));
    const d = balancesData(recs);
    expect(d.top.map((c) => [c.client, c.solde])).toEqual([
      ['Client 12', 1200],
      ['Client 1', 1100],
      ['Client 11', 1100],
      ['Client 10', 1000],
      ['Client 9', 900],
      ['Client 8', 800],
      ['Client 7', 700],
      ['Client 6', 600],
      ['Client 5', 500],
      ['Client 4', 400],
    ]);
    expect(d.top[1]).toMatchObject({ recherche: 'Client 1', ventes: 2 });
    // the indicator card's figure
    const card = evaluerIndicateurs(MODULE1, recs)[1].valeur;
    expect(d.total).toBe(card);
    expect(d.total).toBe(7800 + 1000 + 50);
    expect(d.autres).toBe(300 + 200 + 50);
    expect(d.nbClients).toBe(13);
  });

  it('names sales without a client and leaves them out of search', () => {
    const d = balancesData([sale('01/12/2026', 0, { reste_a_payer: 70 })]);
    expect(d.top).toEqual([{ client: 'Client non renseigné', recherche: null, solde: 70, ventes: 1 }]);
  });
});

describe('ponds', () => {
  it('gives each pond the margin indicator over itself and puts ready ponds first', () => {
    const ex = exemplesCalcules(MODULE2);
    const d = pondsData([...ex, { code_bassin: 'ETG-010', biomasse_kg: '', prix_unitaire: 100, cout_revient: 500, statut: 'Assec & Chaulage' }]);
    expect(d.etangs.map((e) => [e.code, e.biomasse, e.marge, e.pret])).toEqual([
      ['ETG-OND-001', 415, 415 * 850, true],
      ['ETG-010', 0, 0, false],
      ['ETG-OND-002', 560, 560 * 950, false],
      ['ETG-OND-003', 185, 185 * 1100, false],
    ]);
    expect([d.biomasseTotale, d.margeTotale, d.nbPrets]).toEqual([1160, 1088250, 1]);
  });
});

describe('stocks', () => {
  it('puts items at or under their threshold first, the furthest under leading', () => {
    const item = (designation: string, stock_actuel: unknown, seuil_alerte: unknown, statut = 'Disponible') => ({ designation, stock_actuel, seuil_alerte, statut });
    const recs = [
      item('Aliment A', 20, 5),
      item('Chaux', 6, 6), // equal counts as under
      item('Filet', 0, 10),
      item('Balance', 50, 2, 'Rupture'), // marked out by its status
      item('Granulés', '3', '4'),
      item('Vide', '', ''),
    ];
    const d = stocksData(recs);
    expect(d.articles.map((a) => [a.designation, a.alerte])).toEqual([
      ['Filet', true],
      ['Granulés', true],
      ['Chaux', true],
      ['Vide', true],
      ['Balance', true],
      ['Aliment A', false],
    ]);
    expect(d.nbAlertes).toBe(evaluerIndicateurs(MODULE3, recs)[1].valeur);
    expect(d.nbAlertes).toBe(5);
  });
});

describe('cash book', () => {
  it('sums entries and exits per month and carries the running balance from earlier operations', () => {
    const op = (date_operation: unknown, montant_entree: unknown, montant_sortie: unknown, statut = 'Validé') => ({ date_operation, montant_entree, montant_sortie, statut });
    const recs = [
      op('15/06/2025', 1000, 400), // before the window: opening balance 600
      op('10/01/2026', 500, 0),
      op('20/01/2026', 0, 2000),
      op('05/03/2026', 100, 0, 'Annulée'),
      op('01/12/2026', '300', 50),
      op('??', 99999, 0),
    ];
    const d = cashData(recs, TODAY);
    expect(d.soldeOuverture).toBe(600);
    expect(d.mois[0]).toMatchObject({ cle: '2026-01', entrees: 500, sorties: 2000, net: -1500, solde: -900 });
    expect(d.mois[2]).toMatchObject({ entrees: 0, sorties: 0, net: 0, solde: -900 });
    expect(d.mois[11]).toMatchObject({ entrees: 300, sorties: 50, solde: -650 });
    expect(d.sansDate).toBe(1);
    // the last running balance is the indicator over every dated operation
    expect(d.mois[11].solde).toBe(evaluerIndicateurs(MODULE5, recs.filter((r) => r.date_operation !== '??'))[2].valeur);
  });
});

describe('readings', () => {
  const months = (chiffre: number) => salesData([sale('01/12/2026', chiffre), sale('01/11/2026', 1000)], TODAY);
  it.each([
    [months(1180), 'Décembre 2026 : 1 180 FCFA au 14, +18 % sur le mois précédent à date.'],
    [months(960), 'Décembre 2026 : 960 FCFA au 14, −4 % sur le mois précédent à date.'],
    [salesData([sale('01/12/2026', 50)], TODAY), 'Décembre 2026 : 50 FCFA au 14, aucune vente le mois précédent à la même date.'],
  ])('sales: %#', (d, expected) => expect(salesReading(d, 'FCFA')).toBe(expected));

  it('cash: the running balance and the year, a loss with its minus sign', () => {
    const d = cashData([{ date_operation: '02/12/2026', montant_entree: 0, montant_sortie: 1234567, statut: 'Validé' }], TODAY);
    expect(cashReading(d, 'CDF')).toBe('Solde cumulé fin décembre 2026 : -1 234 567 CDF ; résultat des 12 derniers mois : -1 234 567 CDF.');
  });

  it.each([
    [{ sansDate: 0, apres: 0 }, []],
    [{ sansDate: 1, apres: 0 }, ['1 vente sans date lisible (JJ/MM/AAAA), non placée sur le graphique.']],
    [{ sansDate: 3, apres: 2 }, ['3 ventes sans date lisible (JJ/MM/AAAA), non placées sur le graphique.', '2 ventes datées après ce mois, non placées sur le graphique.']],
  ])('undated notes %#', (d, expected) => expect(datingNotes(d, ['vente', 'ventes'])).toEqual(expected));
});
