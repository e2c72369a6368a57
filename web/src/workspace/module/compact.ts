// Phone list: the three columns it keeps, their short labels and alignment,
// and the totals footer.
import { nombreOuNull } from '../../core/catalogue';
import type { FieldDef, ModuleDef, Valeurs } from '../../core/catalogue';
import { contentWidths, type MeasureText, type WidthRules } from './columnWidths';

const COMPACT_MONEY_WORDS = ['montant', 'solde', 'total', 'verse', 'attendu', 'arriere', 'avance', 'cout', 'prix', 'part_'];

/** Money column of the phone list (a wider word list than the catalogue's money fields). */
export function isCompactMoney(field: Pick<FieldDef, 'cle' | 'type'>): boolean {
  if (field.type === 'montant') return true;
  if (field.type !== 'calcule') return false;
  const k = field.cle.toLowerCase();
  return COMPACT_MONEY_WORDS.some((w) => k.includes(w)) && !k.includes('moyenne') && !k.includes('pct');
}

const fold = (s: string) => s.toLowerCase().replace(/é/g, 'e').replace(/û/g, 'u').replace(/à/g, 'a');

/** Short header of a phone-list column. */
export function compactShortLabel(libelle: string): string {
  const label = libelle.replace(/\([^)]*\)/g, '').trim();
  const f = fold(label);
  const starts = (p: string) => f.startsWith(fold(p));
  if (starts('immatriculation')) return 'Véhicule';
  if (starts('numéro') || f.includes('n°')) return 'Réf.';
  if (starts('catégorie')) return 'Cat.';
  if (starts('conducteur')) return 'Conducteur';
  if (starts('statut')) return 'Statut';
  if (starts('date')) return 'Date';
  if (starts('montant réellement versé')) return 'Versé';
  if (starts('montant attendu')) return 'Attendu';
  if (starts('reste à verser') || f.includes('arrier') || f.includes('arriér')) return 'Arriéré';
  if (starts('solde')) return 'Solde';
  if (starts('coût total')) return 'Coût';
  if (starts('montant')) return 'Montant';
  if (starts('prix')) return 'Prix';
  if (label.length <= 13) return label;
  const first = label.split(/\s+/)[0] ?? '';
  if (first.length >= 4 && first.length <= 13) return first;
  return label.slice(0, 12);
}

export type CompactAlign = 'left' | 'center' | 'right';

export interface CompactColumn {
  field: FieldDef;
  label: string;
  align: CompactAlign;
  money: boolean;
}

/** At most three data columns (plus the status) for the phone list. */
export function compactColumns(module: ModuleDef): CompactColumn[] {
  const byKey = new Map(module.champs.map((c) => [c.cle, c]));
  const keys = module.colonnes.length ? [...module.colonnes] : module.champs.slice(0, 3).map((c) => c.cle);
  const cols = keys.map((k) => byKey.get(k)).filter((f): f is FieldDef => !!f);
  if (!cols.length) return [];
  const S = cols.find((c) => c.type === 'statut');
  const M = cols.slice(1).find((c) => isCompactMoney(c));
  const L = S ? 2 : 3;
  const taken: FieldDef[] = [cols[0]];
  for (const c of cols.slice(1)) {
    if (taken.length >= L) break;
    if (c === S || c === M) continue;
    taken.push(c);
  }
  if (M) {
    if (taken.length < L) taken.push(M);
    else if (!taken.includes(M)) {
      if (taken.length === 1) taken.push(M);
      else taken[taken.length - 1] = M;
    }
  }
  if (S && !taken.includes(S)) taken.push(S);
  return taken.map((field) => {
    const money = isCompactMoney(field);
    const align: CompactAlign = money || field.type === 'entier' ? 'right' : field.type === 'statut' || field.type === 'date' ? 'center' : 'left';
    return { field, label: compactShortLabel(field.libelle), align, money };
  });
}

/** Sum of the finite values of a column, rounded to the cent. */
export function columnTotal(records: readonly Valeurs[], cle: string): number {
  let total = 0;
  for (const r of records) {
    const x = nombreOuNull(r[cle]);
    if (x !== null) total += x;
  }
  return Math.round(total * 100) / 100;
}

export type BadgeColour = 'vert' | 'orange' | 'rouge' | 'gris' | 'neutre';

/** Colour of a status badge from its wording. */
export function badgeColour(statut: string): BadgeColour {
  const s = statut.toLowerCase();
  const any = (words: string[]) => words.some((w) => s.includes(w));
  if (any(['pay', 'valid', 'term', 'actif', 'service', 'confirm'])) return 'vert';
  if (any(['attent', 'cours', 'bas', 'planif', 'garage', 'suivi'])) return 'orange';
  if (any(['annul', 'rejet', 'retard', 'suspend'])) return 'rouge';
  if (any(['archiv'])) return 'gris';
  return 'neutre';
}

// `id` is left out of the list on purpose: every record has one, so keeping it
// there would make the numero/reference/code fallback unreachable and name
// sales by their UUID instead of their voucher number. It stays the last resort.
const LABEL_KEYS = [
  'numero_evenement', 'numero_contrat', 'immatriculation', 'nom_complet', 'designation', 'libelle',
  'numero_dossier', 'code_client', 'code_produit', 'reference_article', 'numero',
];

const blank = (v: unknown) => v === undefined || v === null || String(v).trim() === '';

/** Label naming a record in action sheets and deletion captions. */
export function recordLabel(record: Valeurs): string {
  for (const k of LABEL_KEYS) if (!blank(record[k])) return String(record[k]).trim();
  for (const [k, v] of Object.entries(record)) {
    if (/^(?:numero|reference|code)/.test(k) && !blank(v)) return String(v).trim();
  }
  return String(record.id ?? '');
}

const MIN_REFERENCE_WIDTH = 64;
const COMPACT_RULES: WidthRules = { padding: 10, exampleBadge: 28, statusBadge: 14, statusWraps: true };

/**
 * Pixel widths of the compact columns (see `contentWidths`; the totals row
 * counts too). When `available` pixels cannot hold them all, the first column
 * gives way: it is then cut at its start, keeping the distinctive end.
 */
export function compactWidths(
  columns: readonly CompactColumn[],
  rows: readonly Valeurs[],
  devise: string,
  totals: ReadonlyMap<string, number>,
  measure: MeasureText,
  available: number | null,
): Array<number | undefined> {
  const widths = contentWidths(columns, rows, devise, measure, COMPACT_RULES, totals);
  if (available !== null && widths[0] !== undefined) {
    const others = widths.slice(1).reduce<number>((t, w) => t + (w ?? MIN_REFERENCE_WIDTH), 0);
    widths[0] = Math.max(MIN_REFERENCE_WIDTH, Math.min(widths[0], available - others));
  }
  return widths;
}
