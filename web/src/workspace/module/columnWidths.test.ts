import { describe, expect, it } from 'vitest';
import { MODULE4, MODULE5, estChampMontant, type Valeurs } from '../../core/catalogue';
import { contentWidths, type WidthRules } from './columnWidths';

// Every letter 7 px, bold 8 px: widths below are length × 7 (or 8) + padding.
const measure = (text: string, bold: boolean) => text.length * (bold ? 8 : 7);
const RULES: WidthRules = { padding: 10, exampleBadge: 30, statusBadge: 14, statusWraps: true };
const colonnes = (m: typeof MODULE5) =>
  m.colonnes.map((cle) => m.champs.find((f) => f.cle === cle)!).map((field) => ({ field, money: estChampMontant(field.cle, field.type) }));

describe('content widths of the list columns', () => {
  it.each<[string, Valeurs[], number]>([
    ['largest amount', [{ montant_entree: 5 }, { montant_entree: 1234567 }], '1 234 567 FCFA'.length * 7 + 10],
    ['a negative amount with as many digits is wider', [{ montant_entree: 999 }, { montant_entree: '-999' }], '-999 FCFA'.length * 7 + 10],
    ['text and missing values count as 0', [{ montant_entree: 'n/a' }, {}], '0 FCFA'.length * 7 + 10],
  ])('money: %s', (_n, rows, attendu) => {
    const cols = colonnes(MODULE5);
    const i = cols.findIndex((c) => c.field.cle === 'montant_entree');
    expect(contentWidths(cols, rows, 'FCFA', measure, RULES)[i]).toBe(attendu);
  });

  it('the totals row, in bold, can set the width', () => {
    const cols = colonnes(MODULE5);
    const i = cols.findIndex((c) => c.field.cle === 'montant_entree');
    const w = contentWidths(cols, [{ montant_entree: 600 }, { montant_entree: 700 }], 'FCFA', measure, RULES, new Map([['montant_entree', 1300]]));
    expect(w[i]).toBe('1 300 FCFA'.length * 8 + 10);
  });

  it('references are measured up to 16 letters, with the example badge when an example is listed', () => {
    const cols = colonnes(MODULE5);
    const rows = [{ numero_piece: 'CAI-1' }, { numero_piece: 'X'.repeat(40), est_exemple: true }];
    expect(contentWidths(cols, rows, 'FCFA', measure, RULES)[0]).toBe(16 * 7 + 10 + 30);
    expect(contentWidths(cols, rows.slice(0, 1), 'FCFA', measure, RULES)[0]).toBe(5 * 7 + 10);
  });

  it('a status wraps between words on phones and keeps one line on the desktop; free texts share the rest', () => {
    const cols = colonnes(MODULE4);
    const i = cols.findIndex((c) => c.field.type === 'statut');
    const rows = [{ statut: 'Écloserie / Fournisseur' }, { statut: 'Client régulier' }];
    expect(contentWidths(cols, rows, 'FCFA', measure, RULES)[i]).toBe('Fournisseur'.length * 8 + 10 + 14);
    expect(contentWidths(cols, rows, 'FCFA', measure, { ...RULES, statusWraps: false })[i]).toBe('Écloserie / Fournisseur'.length * 8 + 10 + 14);
    expect(contentWidths(cols, [{}], 'FCFA', measure, RULES)[i]).toBeUndefined();
    expect(contentWidths(cols, rows, 'FCFA', measure, RULES)[1]).toBeUndefined();
  });
});
