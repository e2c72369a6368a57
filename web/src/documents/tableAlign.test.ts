import {
  ALIGN_STORAGE_KEY,
  countAdjustments,
  defaultAlign,
  emptySettings,
  normaliseSettings,
  readAlignSettings,
  resetAlignSettings,
  resolveCellStyle,
  setCellStyle,
  setColumnStyle,
  setDensity,
  storeAlignSettings,
} from './tableAlign';

beforeEach(() => localStorage.clear());

describe('default alignment', () => {
  it.each([
    ['prix_unitaire', 'montant', 'right'],
    ['quantite', 'entier', 'right'],
    ['montant_total', 'calcule', 'right'],
    ['marge_cycle', 'calcule', 'left'],
    ['date_vente', 'date', 'center'],
    ['statut', 'statut', 'center'],
    ['code_bassin', 'texte', 'center'],
    ['id', 'texte', 'center'],
    ['designation', 'texte', 'left'],
    ['date_versement', 'date', 'right'],
    ['etat_lieux', 'texte', 'center'],
  ])('%s (%s) → %s', (key, type, h) => {
    expect(defaultAlign(key, type)).toBe(h);
  });
});

describe('resolving cell styles', () => {
  it('falls back to the column defaults', () => {
    expect(resolveCellStyle(emptySettings(), 'r1', 'prix_unitaire', 'montant')).toEqual({ h: 'right', v: 'middle', pad: 'normal' });
  });

  it('header cell entry styles the header alone; column entry styles the rest', () => {
    let s = setCellStyle(emptySettings(), '__header__::statut', { h: 'right' });
    expect(resolveCellStyle(s, '__header__', 'statut', 'statut').h).toBe('right');
    expect(resolveCellStyle(s, 'r1', 'statut', 'statut').h).toBe('center');
    s = setColumnStyle(emptySettings(), 'statut', { h: 'right' });
    s = setCellStyle(s, 'r2::statut', { h: 'left' });
    expect(resolveCellStyle(s, '__header__', 'statut', 'statut').h).toBe('right');
    expect(resolveCellStyle(s, 'r1', 'statut', 'statut').h).toBe('right');
    expect(resolveCellStyle(s, 'r2', 'statut', 'statut').h).toBe('left');
  });

  it('merges partial styles and takes padding from cell, column, then density', () => {
    let s = setDensity(emptySettings(), 'compact');
    s = setColumnStyle(s, 'a', { pad: 'confort' });
    s = setColumnStyle(s, 'a', { v: 'top' });
    expect(s.colonnes.a).toEqual({ pad: 'confort', v: 'top' });
    expect(resolveCellStyle(s, 'r', 'a', 'texte').pad).toBe('confort');
    expect(resolveCellStyle(s, 'r', 'b', 'texte').pad).toBe('compact');
    expect(countAdjustments(s)).toBe(2);
  });
});

describe('stored settings', () => {
  it('normalises invalid members and drops empty entries', () => {
    expect(normaliseSettings({ densiteGlobale: 'serré', colonnes: { a: { h: 'justify' }, b: { v: 'top', x: 1 } }, cellules: 'no' }))
      .toEqual({ densiteGlobale: 'normal', colonnes: { b: { v: 'top' } }, cellules: {} });
    expect(normaliseSettings(null)).toEqual(emptySettings());
    expect(normaliseSettings([1])).toEqual(emptySettings());
  });

  it.each(['not json', '[1,2]', '42', 'null'])('reads %j as empty', (text) => {
    localStorage.setItem(ALIGN_STORAGE_KEY, text);
    expect(readAlignSettings('module1')).toEqual(emptySettings());
  });

  it('keeps other modules when storing one, and reset clears the count', () => {
    storeAlignSettings('module2', setDensity(emptySettings(), 'confort'));
    storeAlignSettings('module1', setColumnStyle(emptySettings(), 'montant_total', { h: 'right' }));
    const raw = JSON.parse(localStorage.getItem(ALIGN_STORAGE_KEY)!);
    expect(raw.module2.densiteGlobale).toBe('confort');
    expect(raw.module1.colonnes).toEqual({ montant_total: { h: 'right' } });
    expect(countAdjustments(readAlignSettings('module1'))).toBe(1);
    resetAlignSettings('module1');
    expect(countAdjustments(readAlignSettings('module1'))).toBe(0);
    expect(readAlignSettings('module2').densiteGlobale).toBe('confort');
  });

  it('normalises a corrupt entry of one module while reading', () => {
    localStorage.setItem(ALIGN_STORAGE_KEY, JSON.stringify({ module3: { densiteGlobale: 'compact', cellules: { 'x::y': { pad: 'huge' } } } }));
    expect(readAlignSettings('module3')).toEqual({ densiteGlobale: 'compact', colonnes: {}, cellules: {} });
  });
});
