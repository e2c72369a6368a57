// The backup passphrase rule: at least six characters, nothing else. It is
// never stored.

export const LONGUEUR_MIN_PHRASE = 6;
export const MESSAGE_PHRASE_COURTE = 'La phrase secrète doit contenir au moins 6 caractères.';

/** True when the passphrase is long enough; characters are counted as code points. */
export function phraseAcceptable(phrase: string): boolean {
  return typeof phrase === 'string' && Array.from(phrase).length >= LONGUEUR_MIN_PHRASE;
}
