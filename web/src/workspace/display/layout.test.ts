import { describe, expect, it } from 'vitest';
import { bringsKeyboard, isLowPhone, isPhoneMode, keyboardOpen, normaliseWindow, widthClass } from './layout';

describe('width classes and phone mode', () => {
  it.each([
    [320, 'telephone'],
    [639, 'telephone'],
    [640, 'tablette'],
    [1023, 'tablette'],
    [1024, 'bureau'],
  ] as const)('%i px is %s', (l, c) => expect(widthClass(l)).toBe(c));

  it.each([
    ['upright phone', 390, 844, true, true, false],
    ['phone turned to landscape', 844, 390, true, true, true],
    ['900 px desktop with a mouse', 900, 390, false, false, false],
    ['wide touch tablet', 1000, 700, true, false, false],
    ['landscape beyond 920', 930, 420, true, false, false],
    ['narrow window with a mouse', 600, 900, false, true, false],
  ] as const)('%s', (_n, l, h, tactile, tel, bas) => {
    const f = { largeur: l, hauteur: h, pointeurGrossier: tactile };
    expect(isPhoneMode(f)).toBe(tel);
    expect(isLowPhone(f)).toBe(bas);
  });

  it('falls back to 1024 × 800 when the size is unknown', () => {
    expect(normaliseWindow(undefined, NaN, false)).toEqual({ largeur: 1024, hauteur: 800, pointeurGrossier: false });
  });
});

describe('on-screen keyboard', () => {
  const el = (html: string) => {
    const d = document.createElement('div');
    d.innerHTML = html;
    return d.firstElementChild;
  };
  it.each([
    ['<input>', true],
    ['<input type="tel">', true],
    ['<textarea></textarea>', true],
    ['<select></select>', true],
    ['<input type="checkbox">', false],
    ['<input type="range">', false],
    ['<input type="file">', false],
    ['<button>x</button>', false],
  ])('%s', (html, attendu) => expect(bringsKeyboard(el(html))).toBe(attendu));

  it.each([
    ['viewport shrunk under 78 %', 390, 600, 844, false, true],
    ['viewport at 80 %', 390, 676, 844, false, false],
    ['text box focused', 390, 844, 844, true, true],
    ['never at 640 px and more', 640, 300, 844, true, false],
  ])('%s', (_n, l, hv, hf, focus, attendu) => expect(keyboardOpen(l, hv, hf, focus)).toBe(attendu));
});
