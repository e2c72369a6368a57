// What each chart draws, independent of the drawing library: categories,
// series and the theme colours (CSS variable names) they are painted with.
import type { BalancesData, CashData, PondsData, SalesData, StocksData } from './datasets';
import { shortMonthLabel } from './months';

export type Unit = 'montant' | 'kg' | 'nombre';

export interface SeriesPlan {
  libelle: string;
  valeurs: number[];
  /** Bars, a line through the points, or marks only (a threshold). */
  genre: 'barres' | 'ligne' | 'repere';
  couleur: string;
  /** One colour per category, for bars coloured by state. */
  couleurs?: string[];
  axe: 'principal' | 'secondaire';
  /** Two bar series share a category: -1 left half, 1 right half. */
  cote?: -1 | 1;
}

export interface ChartPlan {
  /** `mois`: months along the bottom; `lignes`: one row per item, bars across. */
  sens: 'mois' | 'lignes';
  etiquettes: string[];
  series: SeriesPlan[];
  unites: { principal: Unit; secondaire?: Unit };
}


export const COLOURS = {
  recette: '--vert',
  charge: '--rouge',
  kg: '--accent-texte',
  solde: '--accent-texte',
  seuil: '--texte',
  ok: '--vert',
  alerte: '--rouge',
  pret: '--or',
  autre: '--bleu',
  sain: '--vert',
  marge: '--accent-texte',
} as const;

/** Colour of each cycle state in the ponds chart (its key is drawn beside it). */
export const POND_STATUS: Readonly<Record<string, string>> = {
  'En grossissement sain': COLOURS.sain,
  'Prêt pour vidange / Pêche': COLOURS.pret,
  'Assec & Chaulage': '--gris',
  'Alerte eau / Oxygénation': '--rouge',
};

export function salesPlan(d: SalesData): ChartPlan {
  return {
    sens: 'mois',
    etiquettes: d.mois.map(shortMonthLabel),
    series: [
      { libelle: "Chiffre d'affaires", valeurs: d.mois.map((m) => m.chiffre), genre: 'barres', couleur: COLOURS.recette, axe: 'principal' },
      { libelle: 'Kg vendus', valeurs: d.mois.map((m) => m.kg), genre: 'ligne', couleur: COLOURS.kg, axe: 'secondaire' },
    ],
    unites: { principal: 'montant', secondaire: 'kg' },
  };
}

export function balancesPlan(d: BalancesData): ChartPlan {
  return {
    sens: 'lignes',
    etiquettes: d.top.map((c) => c.client),
    series: [{ libelle: 'Solde à recouvrer', valeurs: d.top.map((c) => c.solde), genre: 'barres', couleur: COLOURS.solde, axe: 'principal' }],
    unites: { principal: 'montant' },
  };
}

export function pondsPlan(d: PondsData): ChartPlan {
  const shown = d.etangs;
  return {
    sens: 'lignes',
    etiquettes: shown.map((e) => (e.pret ? `★ ${e.code || e.designation}` : e.code || e.designation)),
    series: [
      {
        libelle: 'Biomasse (kg)',
        valeurs: shown.map((e) => e.biomasse),
        genre: 'barres',
        couleur: COLOURS.sain,
        couleurs: shown.map((e) => POND_STATUS[e.statut] ?? COLOURS.autre),
        axe: 'principal',
      },
      { libelle: 'Marge potentielle', valeurs: shown.map((e) => e.marge), genre: 'repere', couleur: COLOURS.marge, axe: 'secondaire' },
    ],
    unites: { principal: 'kg', secondaire: 'montant' },
  };
}

export function stocksPlan(d: StocksData): ChartPlan {
  const shown = d.articles;
  return {
    sens: 'lignes',
    etiquettes: shown.map((a) => (a.alerte ? `⚠ ${a.designation || a.code}` : a.designation || a.code)),
    series: [
      {
        libelle: 'Stock',
        valeurs: shown.map((a) => a.stock),
        genre: 'barres',
        couleur: COLOURS.ok,
        couleurs: shown.map((a) => (a.alerte ? COLOURS.alerte : COLOURS.ok)),
        axe: 'principal',
      },
      { libelle: "Seuil d'alerte", valeurs: shown.map((a) => a.seuil), genre: 'repere', couleur: COLOURS.seuil, axe: 'principal' },
    ],
    unites: { principal: 'nombre' },
  };
}

export function cashPlan(d: CashData): ChartPlan {
  return {
    sens: 'mois',
    etiquettes: d.mois.map(shortMonthLabel),
    series: [
      { libelle: 'Entrées', valeurs: d.mois.map((m) => m.entrees), genre: 'barres', couleur: COLOURS.recette, axe: 'principal', cote: -1 },
      { libelle: 'Sorties', valeurs: d.mois.map((m) => m.sorties), genre: 'barres', couleur: COLOURS.charge, axe: 'principal', cote: 1 },
      { libelle: 'Solde cumulé', valeurs: d.mois.map((m) => m.solde), genre: 'ligne', couleur: COLOURS.solde, axe: 'principal' },
    ],
    unites: { principal: 'montant' },
  };
}

/** Height the chart takes, known before the library arrives so the page does not jump. */
export function chartHeight(plan: ChartPlan): number {
  return plan.sens === 'mois' ? 240 : 48 + Math.max(2, plan.etiquettes.length) * 30;
}

/** Axis text: 1 250 000 → "1,3 M", 48 500 → "48,5 k". */
export function compactNumber(v: number): string {
  const a = Math.abs(v);
  const fmt = (x: number) => x.toLocaleString('fr-FR', { maximumFractionDigits: 1 }).replace(/\u202f|\u00a0/g, ' ');
  if (a >= 1e6) return `${fmt(v / 1e6)} M`;
  if (a >= 1e3) return `${fmt(v / 1e3)} k`;
  return fmt(v);
}

/** A row label cut to fit the space the axis gives it. */
export function cutLabel(s: string, max: number): string {
  return s.length <= max ? s : `${s.slice(0, Math.max(1, max - 1)).trimEnd()}…`;
}
