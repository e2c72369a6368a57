// Width classes, phone mode and the on-screen keyboard rule, from plain window facts.

import type { WidthClass } from '../../ui/shellContext';

export interface WindowFacts {
  largeur: number;
  hauteur: number;
  /** The primary pointer is coarse (a finger). */
  pointeurGrossier: boolean;
}

/** Unknown sizes count as a 1024 × 800 window. */
export function normaliseWindow(largeur: number | undefined, hauteur: number | undefined, pointeurGrossier: boolean): WindowFacts {
  const ok = (v: number | undefined): v is number => typeof v === 'number' && Number.isFinite(v) && v > 0;
  return { largeur: ok(largeur) ? largeur : 1024, hauteur: ok(hauteur) ? hauteur : 800, pointeurGrossier };
}

export function widthClass(largeur: number): WidthClass {
  if (largeur <= 639) return 'telephone';
  if (largeur <= 1023) return 'tablette';
  return 'bureau';
}

/** Upright phones, and phones turned to a low landscape window. */
export function isPhoneMode(f: WindowFacts): boolean {
  return f.largeur <= 639 || (f.pointeurGrossier && f.hauteur <= 500 && f.largeur <= 920);
}

/** A low landscape phone gets the shorter bars. */
export function isLowPhone(f: WindowFacts): boolean {
  return isPhoneMode(f) && f.largeur > 639;
}

/** Kinds of input that bring up no keyboard. */
const NO_KEYBOARD = new Set(['checkbox', 'radio', 'range', 'file', 'button', 'submit', 'reset', 'image', 'color', 'hidden']);

/** Whether the focused element brings up the on-screen keyboard. */
export function bringsKeyboard(el: Element | null): boolean {
  if (!el) return false;
  const tag = el.tagName;
  if (tag === 'TEXTAREA' || tag === 'SELECT') return true;
  if (tag !== 'INPUT') return false;
  const type = ((el as HTMLInputElement).type || 'text').toLowerCase();
  return !NO_KEYBOARD.has(type);
}

/** Below 640 px the keyboard is open when the visible viewport shrank under 78 % or a text box has the focus. */
export function keyboardOpen(largeur: number, hauteurVisible: number, hauteurFenetre: number, focusTexte: boolean): boolean {
  if (largeur >= 640) return false;
  return hauteurVisible < 0.78 * hauteurFenetre || focusTexte;
}
