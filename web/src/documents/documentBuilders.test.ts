import { describe, expect, it } from 'vitest';
import { exemplesCalcules, MODULE1, MODULE2, MODULE4, type ModuleDef, type Valeurs } from '../core/catalogue';
import {
  colonnesRecapitulatif,
  buildDocument,
  buildRecordSheet,
  buildBlankSheet,
  buildSummary,
  nomExportPdf,
  nomFicheVierge,
  type DemandeDocument,
} from './documentBuilders';
import { structureParDefaut } from '../core/identity';
import type { Orientation } from './pageProfiles';
import { emptySettings, setCellStyle, setColumnStyle, setDensity } from './tableAlign';

const LE_28 = new Date(2026, 10, 28, 9, 15);
const ventes = (): Valeurs[] => exemplesCalcules(MODULE1).map((v, i) => ({ ...v, id: `id-vente-${i + 1}-abcdef` }));

function demande(module: ModuleDef, enregistrements: Valeurs[], orientation: Orientation, extra: Partial<DemandeDocument> = {}): DemandeDocument {
  return {
    module,
    enregistrements,
    titre: module.objetCentral,
    orientation,
    typeDocument: 'fiche',
    structure: structureParDefaut(),
    devise: 'FCFA',
    maintenant: LE_28,
    ...extra,
  };
}

describe('record sheet', () => {
  it('portrait: one row per field, label then value, "—" for an empty text, money formatted', () => {
    const r = { ...ventes()[1], observations: '   ' };
    const m = buildRecordSheet(demande(MODULE1, [r], 'portrait'));
    expect(m.entetes).toEqual(['Rubrique', 'Information enregistrée']);
    expect(m.largeursColonnes).toEqual(['34%', '66%']);
    expect(m.lignes).toHaveLength(MODULE1.champs.length);
    expect(m.lignes[0]).toEqual(['N° bon récolte', 'OND-VT-002']);
    expect(m.lignes.find((l) => l[0] === 'Total facture')).toEqual(['Total facture', '150 000 FCFA']);
    expect(m.lignes.find((l) => l[0] === 'Solde à payer')).toEqual(['Solde à payer', '50 000 FCFA']);
    expect(m.lignes.find((l) => l[0] === 'Poids (kg) / Qté')).toEqual(['Poids (kg) / Qté', '60']);
    expect(m.lignes.at(-1)).toEqual(['N° étang/bassin, poids moyen (g) & glace', '—']);
    expect(m).toMatchObject({ reference: 'OND-VT-002', dateDocument: '28/11/2026', signable: true, typeDocument: 'fiche', densiteTableau: 'normal' });
    expect(m.alignements).toEqual(['left', 'left']);
    expect(m.ligneTotaux).toBeUndefined();
  });

  it('a missing amount counts as 0; without a first-column value the reference is the id start', () => {
    const m = buildRecordSheet(demande(MODULE1, [{ id: '0123456789abcdef', nom_client: 'X' }], 'portrait'));
    expect(m.reference).toBe('01234567');
    expect(m.lignes.find((l) => l[0] === 'Prix unitaire')?.[1]).toBe('0 FCFA');
  });

  it.each([
    // fields, expected rows, last row
    [9, 5, ['f5', 'v5', '', '']],
    [8, 4, ['f4', 'v4', 'f8', 'v8']],
    [1, 1, ['f1', 'v1', '', '']],
  ])('landscape: %i fields give %i rows split at h = ⌈n/2⌉', (nb, rows, last) => {
    const champs = Array.from({ length: nb }, (_, i) => ({ cle: `f${i + 1}`, libelle: `f${i + 1}`, type: 'texte' as const, obligatoire: false, court: false }));
    const mod = { ...MODULE4, champs, colonnes: ['f1'] };
    const r = Object.fromEntries(champs.map((c, i) => [c.cle, `v${i + 1}`]));
    const m = buildRecordSheet(demande(mod, [r], 'landscape'));
    expect(m.entetes).toEqual(['Rubrique', 'Information', 'Rubrique', 'Information']);
    expect(m.largeursColonnes).toEqual(['19%', '31%', '19%', '31%']);
    expect(m.lignes).toHaveLength(rows);
    expect(m.lignes[0].slice(0, 2)).toEqual(['f1', 'v1']);
    expect(m.lignes.at(-1)).toEqual(last);
  });
});

describe('summary table', () => {
  it('landscape, three sales: list columns completed to 9, totals under the money columns', () => {
    const m = buildSummary(demande(MODULE1, ventes(), 'landscape', { titre: 'État — ' + MODULE1.nom, typeDocument: 'liste' }));
    expect(m.entetes).toEqual([
      'N° bon récolte',
      'Date pêche / vente',
      'Client / Mareyeuse',
      'Espèce & présentation',
      'Total facture',
      'Solde à payer',
      'Date enlèvement',
      'Unité facturée',
      'Poids (kg) / Qté',
    ]);
    expect(m.lignes[0][4]).toBe('238 000 FCFA');
    expect(m.lignes[0][8]).toBe('85');
    expect(m.ligneTotaux).toEqual(['TOTAL (3)', '', '', '', '538 000 FCFA', '50 000 FCFA', '', '', '']);
    expect(m.reference).toBeUndefined();
    expect(m.typeDocument).toBe('liste');
    expect(m.signable).toBe(true);
  });

  it('portrait keeps the six list columns', () => {
    expect(colonnesRecapitulatif(MODULE1, 'portrait').map((c) => c.cle)).toEqual(MODULE1.colonnes);
    // a textarea is never added in landscape
    expect(colonnesRecapitulatif(MODULE2, 'landscape').some((c) => c.type === 'textarea')).toBe(false);
  });

  it.each([
    ['one record: no totals, its first-column value as reference', MODULE1, 1, false, 'OND-VT-001'],
    ['contacts (no money column): no totals with three records', MODULE4, 3, false, undefined],
    ['two sales: totals', MODULE1, 2, true, undefined],
  ])('%s', (_, mod, nb, totaux, reference) => {
    const recs = (mod === MODULE1 ? ventes() : exemplesCalcules(mod)).slice(0, nb);
    const m = buildSummary(demande(mod, recs, 'landscape', { typeDocument: 'liste' }));
    expect(m.ligneTotaux !== undefined).toBe(totaux);
    expect(m.reference).toBe(reference);
  });

  it('a money column holding a non-number adds 0 to the total', () => {
    const recs = ventes();
    recs[1] = { ...recs[1], montant_total: 'abc' };
    const m = buildSummary(demande(MODULE1, recs, 'portrait', { typeDocument: 'liste' }));
    expect(m.ligneTotaux?.[4]).toBe('388 000 FCFA');
    expect(m.lignes[1][4]).toBe('0 FCFA');
  });

  it('carries the alignment settings: header style, column and cell styles, density', () => {
    let s = setColumnStyle(emptySettings(), 'nom_client', { h: 'right' });
    s = setCellStyle(s, '__header__::statut', { v: 'top' });
    s = setCellStyle(s, 'id-vente-2-abcdef::numero_bon', { h: 'left', pad: 'confort' });
    s = setDensity(s, 'compact');
    const m = buildSummary(demande(MODULE1, ventes(), 'portrait', { reglages: s, typeDocument: 'liste' }));
    expect(m.densiteTableau).toBe('compact');
    expect(m.alignements).toEqual(['center', 'center', 'right', 'left', 'right', 'right']);
    expect(m.alignementsEntetes?.[2]).toEqual({ h: 'right', v: 'middle', pad: 'compact' });
    expect(m.alignementsCellules?.[1][0]).toEqual({ h: 'left', v: 'middle', pad: 'confort' });
    expect(m.alignementsCellules?.[0][0]).toEqual({ h: 'center', v: 'middle', pad: 'compact' });
  });

  it('buildDocument: a sheet for one record asked as a sheet, a table otherwise', () => {
    expect(buildDocument(demande(MODULE1, ventes().slice(0, 1), 'portrait')).entetes[0]).toBe('Rubrique');
    const plusieurs = buildDocument(demande(MODULE1, ventes(), 'portrait'));
    expect(plusieurs.entetes[0]).toBe('N° bon récolte');
    expect(plusieurs.typeDocument).toBe('liste');
  });
});

describe('blank form', () => {
  it.each([
    ['portrait', 8, 12],
    ['landscape', 11, 10],
  ] as const)('%s: %i columns, %i numbered rows', (o, cols, rows) => {
    const m = buildBlankSheet(MODULE1, structureParDefaut(), o, LE_28);
    expect(m.entetes).toHaveLength(cols);
    expect(m.lignes).toHaveLength(rows);
    expect(m.lignes[rows - 1]).toEqual([String(rows), ...Array(cols - 3).fill(''), '[ ]', '']);
    expect(m).toMatchObject({ titre: 'Fiche de saisie vierge — ' + MODULE1.nom, signable: false, orientation: o, typeDocument: 'vierge' });
    expect(m.reference).toBeUndefined();
    expect(m.alignements).toBeUndefined();
    expect(m.largeursColonnes).toBeUndefined();
  });

  it('portrait headers of the sales module', () => {
    expect(buildBlankSheet(MODULE1, structureParDefaut(), 'portrait').entetes).toEqual([
      'Repère',
      'N° bon récolte',
      'Date pêche / vente',
      'Date enlèvement',
      'Client / Mareyeuse',
      'Espèce & présentation',
      'Reporté',
      'Réf. app',
    ]);
  });

  it('leaves computed fields out', () => {
    const m = buildBlankSheet(MODULE1, structureParDefaut(), 'landscape');
    expect(m.entetes).not.toContain('Total facture');
    expect(m.entetes).toContain('Prix unitaire');
  });

  it('file names', () => {
    expect(nomFicheVierge('module1', 'landscape')).toBe('fiche-vierge-module1-landscape.pdf');
    expect(nomExportPdf('module1', 'portrait', 1765560000000)).toBe('module1-portrait-1765560000000.pdf');
  });
});
