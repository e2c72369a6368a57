// Numeric boxes keep plain numbers in the form and show grouped thousands
// only while they do not have the focus.

const SPACES = /[ \u00a0\u202f]/g;

/** Turns a keystroke's text into the stored value: a number, or empty text. */
export function sanitiseNumeric(text: string): number | '' {
  const digits = text.replace(SPACES, '').replace(',', '.').replace(/[^0-9-]/g, '');
  if (digits === '' || digits === '-') return '';
  // Number('') and Number('-') were handled above; '1-2' or '--1' spell no number.
  if (!/^-?\d+$/.test(digits)) return '';
  const n = Number(digits);
  return Number.isFinite(n) ? n : '';
}

function group(whole: string): string {
  return whole.replace(/\B(?=(\d{3})+(?!\d))/g, ' ');
}

/** Text of a numeric box: plain while focused, grouped by three otherwise. */
export function displayNumeric(value: unknown, focused: boolean): string {
  if (value === '' || value === null || value === undefined) return '';
  const text = String(value);
  if (focused) return text;
  const n = Number(text.replace(SPACES, '').replace(',', '.'));
  if (text.trim() === '' || !Number.isFinite(n)) return text;
  const whole = Math.trunc(Math.abs(n));
  return (n < 0 ? '-' : '') + group(whole.toLocaleString('en-US', { useGrouping: false, maximumFractionDigits: 0 }));
}
