// The five datasets of the farm dashboard, computed from the stored records
// with the catalogue's own indicator formulas: a month's revenue is the
// revenue indicator over that month's sales, a pond's margin the margin
// indicator over that pond alone, so the charts never disagree with the cards.
import { MODULE1, MODULE2, MODULE3, MODULE5, baseIndicateurs, n, type ModuleDef, type Valeurs } from '../core/catalogue';
import { nonAnnule } from '../core/catalogue/nombres';
import { bucketByMonth, lastMonths, readDate, type Month } from './months';

type Records = readonly Valeurs[];

function formula(module: ModuleDef, libelle: string): (r: Records) => number {
  const ind = module.indicateurs.find((i) => i.libelle === libelle);
  if (!ind) throw new Error(`Indicateur introuvable : ${libelle}`);
  return ind.formule;
}

const revenue = formula(MODULE1, "Chiffre d'affaires piscicole");
const balance = formula(MODULE1, 'Soldes mareyeuses à recouvrer');
const biomass = formula(MODULE2, 'Biomasse totale (kg)');
const margin = formula(MODULE2, 'Marge potentielle récoltes');
const underThreshold = formula(MODULE3, 'Stocks sous seuil / rupture');
const cashIn = formula(MODULE5, 'Total recettes piscicoles');
const cashOut = formula(MODULE5, 'Alevins, granulés & charges');
const netProfit = formula(MODULE5, 'Bénéfice net ferme');

export const UNIT_KG = 'Au kilogramme (kg)';
export const UNIT_LOTS = "Par lot d'alevins";
export const READY_STATUS = 'Prêt pour vidange / Pêche';

/** What every dataset says about its source. */
export interface Source {
  /** The register holds no record at all. */
  vide: boolean;
  /** Only example records are drawn (as on the module's indicator cards). */
  exemples: boolean;
}

function source(records: Records): { base: Records; src: Source } {
  const base = baseIndicateurs(records);
  return { base, src: { vide: records.length === 0, exemples: base.length > 0 && base.every((r) => r.est_exemple === true) } };
}

/**
 * The first `k` items in the order of `cmp`, as a stable sort would give them,
 * without sorting them all: a register may hold thousands of items.
 */
export function firstInOrder<T>(items: readonly T[], k: number, cmp: (a: T, b: T) => number): T[] {
  const out: T[] = [];
  for (const it of items) {
    if (out.length === k && cmp(it, out[k - 1]) >= 0) continue;
    let lo = 0;
    let hi = out.length;
    while (lo < hi) {
      const mid = (lo + hi) >>> 1;
      if (cmp(it, out[mid]) < 0) hi = mid;
      else lo = mid + 1;
    }
    out.splice(lo, 0, it);
    if (out.length > k) out.pop();
  }
  return out;
}

const text = (v: unknown) => (typeof v === 'string' ? v.trim() : typeof v === 'number' ? String(v) : '');
const collator = new Intl.Collator('fr', { numeric: true });

export interface SalesMonth extends Month {
  chiffre: number;
  kg: number;
  lots: number;
}

export interface SalesData extends Source {
  mois: SalesMonth[];
  sansDate: number;
  apres: number;
  /** This month up to today's day against the previous month up to the same day. */
  aDate: { jour: number; courant: number; precedent: number; variation: number | null };
}

const sumQuantity = (r: Records, unite: string) => {
  let t = 0;
  for (const e of r) if (nonAnnule(e) && e.unite_vente === unite) t += n(e, 'quantite');
  return t;
};

export function salesData(records: Records, today: Date): SalesData {
  const { base, src } = source(records);
  const months = lastMonths(today);
  const b = bucketByMonth(base, 'date_vente', months);
  const jour = today.getDate();
  const toDate = (r: Records) => revenue(r.filter((e) => (readDate(e.date_vente)?.jour ?? 99) <= jour));
  const courant = toDate(b.parMois[11]);
  const precedent = toDate(b.parMois[10]);
  return {
    ...src,
    mois: months.map((m, i) => ({ ...m, chiffre: revenue(b.parMois[i]), kg: sumQuantity(b.parMois[i], UNIT_KG), lots: sumQuantity(b.parMois[i], UNIT_LOTS) })),
    sansDate: b.sansDate,
    apres: b.apres,
    aDate: { jour, courant, precedent, variation: precedent > 0 ? Math.round(((courant - precedent) / precedent) * 100) : null },
  };
}

export interface ClientBalance {
  client: string;
  /** The name to search module 1 for; null when the sales carry no name. */
  recherche: string | null;
  solde: number;
  ventes: number;
}

export interface BalancesData extends Source {
  top: ClientBalance[];
  /** Every balance still due, the ten shown and the others. */
  total: number;
  autres: number;
  nbClients: number;
}

export const NO_CLIENT = 'Client non renseigné';

export function balancesData(records: Records, limit = 10): BalancesData {
  const { base, src } = source(records);
  const groups = new Map<string, Valeurs[]>();
  for (const r of base) {
    const k = text(r.nom_client);
    const g = groups.get(k);
    if (g) g.push(r);
    else groups.set(k, [r]);
  }
  const clients: ClientBalance[] = [];
  for (const [k, g] of groups) {
    const solde = balance(g);
    if (solde > 0) clients.push({ client: k || NO_CLIENT, recherche: k || null, solde, ventes: g.length });
  }
  clients.sort((a, b) => b.solde - a.solde || collator.compare(a.client, b.client));
  const top = clients.slice(0, limit);
  const total = balance(base);
  return { ...src, top, total, autres: total - top.reduce((t, c) => t + c.solde, 0), nbClients: clients.length };
}

export interface Pond {
  id: string;
  code: string;
  designation: string;
  biomasse: number;
  marge: number;
  statut: string;
  pret: boolean;
}

/** Longest item list a row chart and its table show (the rest is in the module itself). */
export const MAX_ROWS = 15;

export interface PondsData extends Source {
  /** The first MAX_ROWS ponds in display order. */
  etangs: Pond[];
  nbEtangs: number;
  biomasseTotale: number;
  margeTotale: number;
  nbPrets: number;
}

export function pondsData(records: Records): PondsData {
  const { base, src } = source(records);
  const all = base.map<Pond>((r) => ({
    id: text(r.id),
    code: text(r.code_bassin),
    designation: text(r.designation),
    biomasse: biomass([r]),
    marge: margin([r]),
    statut: text(r.statut),
    pret: r.statut === READY_STATUS,
  }));
  // ponds ready to harvest first: they are what the farmer acts on
  const etangs = firstInOrder(all, MAX_ROWS, (a, b) => Number(b.pret) - Number(a.pret) || collator.compare(a.code, b.code));
  return { ...src, etangs, nbEtangs: all.length, biomasseTotale: biomass(base), margeTotale: margin(base), nbPrets: all.filter((e) => e.pret).length };
}

export interface StockItem {
  id: string;
  code: string;
  designation: string;
  stock: number;
  seuil: number;
  /** Counted by "Stocks sous seuil / rupture": at or under the threshold, or marked low or out. */
  alerte: boolean;
}

export interface StocksData extends Source {
  /** The first MAX_ROWS items in display order. */
  articles: StockItem[];
  nbArticles: number;
  nbAlertes: number;
}

export function stocksData(records: Records): StocksData {
  const { base, src } = source(records);
  const all = base.map<StockItem>((r) => ({
    id: text(r.id),
    code: text(r.code_intrant),
    designation: text(r.designation),
    stock: n(r, 'stock_actuel'),
    seuil: n(r, 'seuil_alerte'),
    alerte: underThreshold([r]) > 0,
  }));
  // the most urgent first: alerts by how far under the threshold they are
  const articles = firstInOrder(
    all,
    MAX_ROWS,
    (a, b) => Number(b.alerte) - Number(a.alerte) || (a.alerte ? a.stock - a.seuil - (b.stock - b.seuil) : 0) || collator.compare(a.designation, b.designation),
  );
  return { ...src, articles, nbArticles: all.length, nbAlertes: underThreshold(base) };
}

export interface CashMonth extends Month {
  entrees: number;
  sorties: number;
  net: number;
  /** Running balance at the end of the month, from every dated operation before it. */
  solde: number;
}

export interface CashData extends Source {
  mois: CashMonth[];
  /** Net of the dated operations before the window. */
  soldeOuverture: number;
  sansDate: number;
  apres: number;
}

export function cashData(records: Records, today: Date): CashData {
  const { base, src } = source(records);
  const months = lastMonths(today);
  const b = bucketByMonth(base, 'date_operation', months);
  const soldeOuverture = netProfit(b.avant);
  let solde = soldeOuverture;
  const mois = months.map((m, i) => {
    const net = netProfit(b.parMois[i]);
    solde += net;
    return { ...m, entrees: cashIn(b.parMois[i]), sorties: cashOut(b.parMois[i]), net, solde };
  });
  return { ...src, mois, soldeOuverture, sansDate: b.sansDate, apres: b.apres };
}

/** The records of the five modules by module id. */
export type FarmRecords = Readonly<Record<string, Records>>;

export interface Dashboard {
  ventes: SalesData;
  soldes: BalancesData;
  etangs: PondsData;
  stocks: StocksData;
  caisse: CashData;
}

export function dashboardData(r: FarmRecords, today: Date): Dashboard {
  const of = (m: ModuleDef) => r[m.id] ?? [];
  return {
    ventes: salesData(of(MODULE1), today),
    soldes: balancesData(of(MODULE1)),
    etangs: pondsData(of(MODULE2)),
    stocks: stocksData(of(MODULE3)),
    caisse: cashData(of(MODULE5), today),
  };
}
