import { describe, expect, it } from 'vitest';
import { MODULE1, MODULE4, type ModuleDef, type Valeurs } from '../../core/catalogue';
import { FIXED_COLUMNS, fullTableLayout, twoLineWidth } from './fullTableLayout';

// Every letter 7 px, bold 8 px.
const measure = (text: string, bold: boolean) => text.length * (bold ? 8 : 7);
const columnsOf = (m: ModuleDef) => m.colonnes.map((cle) => m.champs.find((f) => f.cle === cle)!);
const headersOf = (m: ModuleDef) => columnsOf(m).map((f) => f.libelle);
const total = (ws: Array<number | undefined>) => ws.reduce<number>((t, w) => t + (w ?? 0), 0);

const ventes: Valeurs[] = [
  { numero_bon: 'OND-VT-001', date_vente: '28/11/2026', nom_client: 'Maman Solange — Marché Total de Brazzaville', espece_produit: 'Poisson-chat fumé', montant_total: 238000, reste_a_payer: 0, est_exemple: true },
  { numero_bon: 'OND-VT-002', date_vente: '27/11/2026', nom_client: 'Nganda & Braiserie', espece_produit: 'Tilapia', montant_total: 150000, reste_a_payer: 50000 },
];
const contacts: Valeurs[] = [
  { code_contact: 'CLI-OND-002', nom_complet: 'Écloserie Piscicole du Pool', categorie_contact: 'Écloserie alevins', telephone: '+242 05 538 61 09', zone_marche: 'Djoumouna', statut: 'Écloserie / Fournisseur', est_exemple: true },
];

describe('two-line width of a header', () => {
  const w = (t: string) => t.length;
  it.each<[string, number]>([
    ['Statut', 6],
    ['Date pêche / vente', 'Date pêche'.length],
    ['Nom / Marché / Écloserie [A-Z]', 'Écloserie [A-Z]'.length],
  ])('%s', (text, expected) => expect(twoLineWidth(text, w)).toBe(expected));
});

describe('full table laid out at its frame', () => {
  it.each<[string, ModuleDef, Valeurs[], number]>([
    ['sales, wide frame', MODULE1, ventes, 1400],
    ['sales, a laptop', MODULE1, ventes, 982],
    ['contacts, a laptop', MODULE4, contacts, 982],
  ])('%s: fills the frame exactly, each header on two lines at most', (_n, m, rows, frame) => {
    const headers = headersOf(m);
    const l = fullTableLayout(columnsOf(m), headers, rows, 'FCFA', measure, frame);
    expect(l.minWidth).toBeLessThanOrEqual(frame);
    expect(total(l.widths)).toBeLessThanOrEqual(frame - FIXED_COLUMNS);
    expect(total(l.widths)).toBeGreaterThan(frame - FIXED_COLUMNS - l.widths.length);
    l.widths.forEach((w, i) => expect(w!).toBeGreaterThanOrEqual(twoLineWidth(headers[i], (t) => measure(t, true))));
  });

  it('an amount and a date keep their width; the free texts take what is left', () => {
    const cols = columnsOf(MODULE1);
    const wide = fullTableLayout(cols, headersOf(MODULE1), ventes, 'FCFA', measure, 1400);
    const narrow = fullTableLayout(cols, headersOf(MODULE1), ventes, 'FCFA', measure, 1100);
    const money = cols.findIndex((c) => c.cle === 'montant_total');
    const client = cols.findIndex((c) => c.cle === 'nom_client');
    expect(narrow.widths[money]).toBe(wide.widths[money]);
    expect(wide.widths[client]! - narrow.widths[client]!).toBeGreaterThan(100);
  });

  it('short of room: statuses wrap, then the badge goes above its reference; with room, neither', () => {
    const cols = columnsOf(MODULE4);
    const roomy = fullTableLayout(cols, headersOf(MODULE4), contacts, 'FCFA', measure, 2000);
    expect([roomy.statusWraps, roomy.badgeAbove]).toEqual([false, false]);
    const tight = fullTableLayout(cols, headersOf(MODULE4), contacts, 'FCFA', measure, 900);
    expect([tight.statusWraps, tight.badgeAbove]).toEqual([true, true]);
    const noExample = fullTableLayout(cols, headersOf(MODULE4), [{ ...contacts[0], est_exemple: false }], 'FCFA', measure, 900);
    expect(noExample.badgeAbove).toBe(false);
  });

  it('a frame narrower than the headers need scrolls: the least width passes the frame', () => {
    const l = fullTableLayout(columnsOf(MODULE4), headersOf(MODULE4), contacts, 'FCFA', measure, 500);
    expect(l.minWidth).toBeGreaterThan(500);
    expect(total(l.widths) + FIXED_COLUMNS).toBe(l.minWidth);
  });

  it('before the frame is measured the free texts share the rest', () => {
    const l = fullTableLayout(columnsOf(MODULE1), headersOf(MODULE1), ventes, 'FCFA', measure, null);
    const client = columnsOf(MODULE1).findIndex((c) => c.cle === 'nom_client');
    expect(l.widths[client]).toBeUndefined();
  });
});
