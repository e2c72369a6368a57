import { clampYear, leadingBlanks, overwriteSegment, parseValid, shiftYear, toDisplay, toIso } from './calendarRules';

describe('calendar arithmetic', () => {
  it.each([
    [2024, 2, 3], // 1 February 2024 is a Thursday
    [2026, 11, 6], // Sunday
    [2026, 6, 0], // Monday
    [1920, 1, 3],
  ])('%i-%i starts after %i blanks', (y, m, n) => expect(leadingBlanks(y, m)).toBe(n));

  it.each([
    [1925, -10, 1920],
    [2045, 10, 2050],
    [2000, -10, 1990],
    [2050, 10, 2050],
  ])('%i %+i → %i', (y, d, r) => expect(shiftYear(y, d)).toBe(r));

  it('keeps the year list bounds when opening on a far date', () => {
    expect(clampYear(1905)).toBe(1920);
    expect(clampYear(2099)).toBe(2050);
  });

  it.each([
    ['29/02/2024', { y: 2024, m: 2, d: 29 }],
    [' 28/11/2026 ', { y: 2026, m: 11, d: 28 }],
    ['29/02/2026', null],
    ['28/11', null],
    [42, null],
  ])('parses %j', (v, r) => expect(parseValid(v)).toEqual(r));

  it('formats both forms', () => {
    expect(toDisplay({ y: 2024, m: 2, d: 9 })).toBe('09/02/2024');
    expect(toIso({ y: 2024, m: 2, d: 9 })).toBe('2024-02-09');
  });
});

describe('segment overwrite', () => {
  it.each([
    ['28/11/2026', { debut: 3, fin: 5 }, '0', '28/01/2026'],
    ['28/11/2026', { debut: 3, fin: 5 }, '02', '28/02/2026'],
    ['28/11/2026', { debut: 0, fin: 2 }, '3', '38/11/2026'],
    ['28/11/2026', { debut: 6, fin: 10 }, '19', '28/11/1926'],
    ['28/11/2026', { debut: 6, fin: 10 }, '2024', '28/11/2024'],
    ['28/11/20', { debut: 6, fin: 10 }, '199', '28/11/199'],
  ])('%s %j typed %s → %s', (t, seg, typed, r) => expect(overwriteSegment(t, seg, typed)).toBe(r));
});
