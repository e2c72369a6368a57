import { displayNumeric, sanitiseNumeric } from './numeric';

describe('sanitising a numeric keystroke', () => {
  it.each<[string, number | '']>([
    ['25000', 25000],
    ['25 000', 25000],
    ['25\u00a0000', 25000],
    ['1\u202f234', 1234],
    ['2,5', 25],
    ['1.5', 15],
    ['-', ''],
    ['', ''],
    ['-12', -12],
    ['12-', ''],
    ['1-2', ''],
    ['--5', ''],
    ['abc', ''],
    ['12abc3', 123],
    ['007', 7],
  ])('%j → %j', (t, v) => expect(sanitiseNumeric(t)).toBe(v));
});

describe('numeric box display', () => {
  it.each<[unknown, boolean, string]>([
    [25000, false, '25 000'],
    [25000, true, '25000'],
    [1234567, false, '1 234 567'],
    [-2500.7, false, '-2 500'],
    ['', false, ''],
    [undefined, false, ''],
    [0, false, '0'],
    [999, false, '999'],
    ['12,5', false, '12'],
    ['abc', false, 'abc'],
    ['1 000', false, '1 000'],
    [1e21, false, '1 000 000 000 000 000 000 000'],
  ])('%j (focus %s) → %j', (v, f, t) => expect(displayNumeric(v, f)).toBe(t));
});
