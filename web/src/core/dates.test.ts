import { describe, expect, it } from 'vitest';
import {
  isoToDisplay,
  joursDansMois,
  mask,
  orderingKey,
  progressiveCheck,
  segmentAt,
  strictCheck,
  today,
} from './dates';

const FORMAT = 'Format attendu : JJ/MM/AAAA (ex. 20/11/2026).';
const MOIS = 'Le mois doit être compris entre 01 et 12.';
const ANNEE = "L'année doit être comprise entre 1900 et 2100.";
const JOUR = 'Le jour doit être compris entre 01 et 31.';
const OBLIGATOIRE = 'La date est obligatoire (format JJ/MM/AAAA).';
const inexistante = (d: string) => `La date ${d} n'existe pas dans le calendrier.`;

describe('today', () => {
  const cas: [Date, string][] = [
    [new Date(2026, 10, 28, 9, 15), '28/11/2026'],
    [new Date(2026, 0, 5, 0, 0), '05/01/2026'],
    [new Date(2024, 1, 29, 23, 59, 59, 999), '29/02/2024'],
    [new Date(1999, 11, 31, 12), '31/12/1999'],
  ];
  it.each(cas)('%s → %s', (d, attendu) => {
    expect(today(d)).toBe(attendu);
  });

  it('reads the real clock by default', () => {
    expect(strictCheck(today()).ok).toBe(true);
  });
});

describe('strictCheck', () => {
  const valides: [string, string][] = [
    ['29/02/2024', '2024-02-29'],
    ['29/02/2000', '2000-02-29'],
    ['01/01/1900', '1900-01-01'],
    ['31/12/2100', '2100-12-31'],
    [' 28/11/2026 ', '2026-11-28'],
    ['\t28/11/2026\n', '2026-11-28'],
    ['30/04/2026', '2026-04-30'],
    ['31/01/2026', '2026-01-31'],
  ];
  it.each(valides)('%j is valid as %s', (texte, iso) => {
    expect(strictCheck(texte)).toEqual({ ok: true, message: '', iso });
  });

  const invalides: [string, string][] = [
    ['29/02/2026', inexistante('29/02/2026')],
    ['29/02/1900', inexistante('29/02/1900')],
    ['29/02/2100', inexistante('29/02/2100')],
    ['31/04/2026', inexistante('31/04/2026')],
    ['00/05/2026', inexistante('00/05/2026')],
    ['32/01/2026', inexistante('32/01/2026')],
    [' 31/06/2026 ', inexistante('31/06/2026')],
    ['15/13/2026', MOIS],
    ['15/00/2026', MOIS],
    // month is checked before the year
    ['15/13/1800', MOIS],
    ['01/01/1899', ANNEE],
    ['01/01/2101', ANNEE],
    // year is checked before the calendar
    ['31/02/2101', ANNEE],
    ['1/1/2026', FORMAT],
    ['', FORMAT],
    ['28-11-2026', FORMAT],
    ['2026-11-28', FORMAT],
    ['28/11/26', FORMAT],
    ['28/11/2026x', FORMAT],
    ['28/11/20266', FORMAT],
    ['2a/11/2026', FORMAT],
    ['٢٨/11/2026', FORMAT],
  ];
  it.each(invalides)('%j fails with %s', (texte, message) => {
    const r = strictCheck(texte);
    expect(r).toEqual({ ok: false, message });
  });
});

describe('joursDansMois', () => {
  const cas: [number, number, number][] = [
    [2024, 2, 29],
    [2026, 2, 28],
    [1900, 2, 28],
    [2000, 2, 29],
    [2026, 4, 30],
    [2026, 12, 31],
  ];
  it.each(cas)('%d-%d has %d days', (a, m, j) => {
    expect(joursDansMois(a, m)).toBe(j);
  });
});

describe('progressiveCheck', () => {
  const cas: [string, boolean, string][] = [
    ['', true, OBLIGATOIRE],
    ['   ', true, OBLIGATOIRE],
    ['', false, ''],
    ['0', true, ''],
    ['00', true, JOUR],
    ['32', true, JOUR],
    ['31', true, ''],
    ['00/05/2026', true, JOUR],
    ['28/1', true, ''],
    ['28/13', true, MOIS],
    ['28/00', true, MOIS],
    ['11/20/26', true, MOIS],
    ['28/11/202', true, ''],
    ['28/11/2026', true, ''],
    [' 28/11/2026 ', true, ''],
    ['29/02/2026', true, inexistante('29/02/2026')],
    ['31/04/2026', false, inexistante('31/04/2026')],
    ['01/01/1899', true, ANNEE],
    // ten characters that are not a date are handed to the strict check
    ['28-11-2026', true, FORMAT],
  ];
  it.each(cas)('%j (required %s) → %j', (texte, requis, message) => {
    const r = progressiveCheck(texte, requis);
    expect(r.ok).toBe(message === '');
    expect(r.message).toBe(message);
  });

  it('passes the ISO form through once the date is complete', () => {
    expect(progressiveCheck('28/11/2026', true).iso).toBe('2026-11-28');
  });
});

describe('mask', () => {
  const cas: [string, string][] = [
    ['', ''],
    ['2', '2'],
    ['28', '28'],
    ['281', '28/1'],
    ['2811', '28/11'],
    ['28112', '28/11/2'],
    ['28112026', '28/11/2026'],
    ['281120269', '28/11/2026'],
    // slashes typed by the user are never doubled
    ['28/', '28'],
    ['28//11', '28/11'],
    ['28/11/2026', '28/11/2026'],
    ['28/11/20261', '28/11/2026'],
    ['1/1/2026', '11/20/26'],
    ['ab12cd', '12'],
    ['2026-11-28', '28/11/2026'],
    ['2026-11-28T10:00:00Z', '28/11/2026'],
    [' 2026-11-28 ', '28/11/2026'],
    ['2026-1-28', '20/26/128'],
  ];
  it.each(cas)('%j shows %j', (texte, attendu) => {
    expect(mask(texte)).toBe(attendu);
  });

  it('types a date digit by digit', () => {
    let boite = '';
    const vues: string[] = [];
    for (const ch of '28112026') {
      boite = mask(boite + ch);
      vues.push(boite);
    }
    expect(vues).toEqual(['2', '28', '28/1', '28/11', '28/11/2', '28/11/20', '28/11/202', '28/11/2026']);
    // deleting back to three digits
    expect(mask('28/1')).toBe('28/1');
  });
});

describe('isoToDisplay', () => {
  const cas: [string, string][] = [
    ['2026-11-28', '28/11/2026'],
    ['2026-11-28T10:00:00Z', '28/11/2026'],
    ['  2024-02-29  ', '29/02/2024'],
    ['28/11/2026', '28/11/2026'],
    ['2026-1-28', '2026-1-28'],
    ['', ''],
    [' texte libre ', ' texte libre '],
  ];
  it.each(cas)('%j → %j', (texte, attendu) => {
    expect(isoToDisplay(texte)).toBe(attendu);
  });

  it('undoes the ISO form of the strict check', () => {
    for (const d of ['29/02/2024', '01/01/1900', '31/12/2100']) expect(isoToDisplay(strictCheck(d).iso ?? '')).toBe(d);
  });
});

describe('segmentAt', () => {
  const cas: [number, number, number][] = [
    [0, 0, 2],
    [1, 0, 2],
    [2, 0, 2],
    [3, 3, 5],
    [4, 3, 5],
    [5, 3, 5],
    [6, 6, 10],
    [8, 6, 10],
    [10, 6, 10],
  ];
  it.each(cas)('caret %d → [%d, %d)', (pos, debut, fin) => {
    expect(segmentAt(pos)).toEqual({ debut, fin });
  });
});

describe('orderingKey', () => {
  const cas: [string, string][] = [
    ['28/11/2026', '2026-11-28'],
    ['05/12/2026', '2026-12-05'],
    // dates that do not exist still sort by their digits
    ['31/02/2026', '2026-02-31'],
    ['1/1/2026', '1/1/2026'],
    ['', ''],
    ['pas une date', 'pas une date'],
    ['2026-11-28', '2026-11-28'],
  ];
  it.each(cas)('%j → %j', (texte, attendu) => {
    expect(orderingKey(texte)).toBe(attendu);
  });

  it('sorts day-first dates in calendar order', () => {
    const dates = ['05/12/2026', '28/11/2026', '01/01/2027', '31/12/2025'];
    const tri = [...dates].sort((a, b) => (orderingKey(a) < orderingKey(b) ? -1 : orderingKey(a) > orderingKey(b) ? 1 : 0));
    expect(tri).toEqual(['31/12/2025', '28/11/2026', '05/12/2026', '01/01/2027']);
  });
});
