// Business dates are JJ/MM/AAAA texts; these pure functions are the only
// place that knows how to type, check, convert and sort them.

export const MESSAGE_FORMAT = 'Format attendu : JJ/MM/AAAA (ex. 20/11/2026).';
export const MESSAGE_MOIS = 'Le mois doit être compris entre 01 et 12.';
export const MESSAGE_ANNEE = "L'année doit être comprise entre 1900 et 2100.";
export const MESSAGE_JOUR = 'Le jour doit être compris entre 01 et 31.';
export const MESSAGE_DATE_OBLIGATOIRE = 'La date est obligatoire (format JJ/MM/AAAA).';
export const messageDateInexistante = (d: string) => `La date ${d} n'existe pas dans le calendrier.`;

/** The years a typed date may hold (the calendar pop-up lists fewer: ui/controls/calendarRules). */
export const YEAR_MIN = 1900;
export const YEAR_MAX = 2100;

/** Result of a date check; `iso` is set only by a successful strict check. */
export interface VerificationDate {
  ok: boolean;
  message: string;
  iso?: string;
}

const FORME_AFFICHAGE = /^(\d{2})\/(\d{2})\/(\d{4})$/;
const DEBUT_ISO = /^(\d{4})-(\d{2})-(\d{2})/;

const deux = (x: number) => String(x).padStart(2, '0');

/** Today's date in display form, from the local clock and time zone. */
export function today(maintenant: Date = new Date()): string {
  return `${deux(maintenant.getDate())}/${deux(maintenant.getMonth() + 1)}/${String(maintenant.getFullYear()).padStart(4, '0')}`;
}

export function estBissextile(annee: number): boolean {
  return (annee % 4 === 0 && annee % 100 !== 0) || annee % 400 === 0;
}

/** Number of days of a month (1 to 12) in the Gregorian calendar. */
export function joursDansMois(annee: number, mois: number): number {
  if (mois === 2) return estBissextile(annee) ? 29 : 28;
  return [4, 6, 9, 11].includes(mois) ? 30 : 31;
}

export function strictCheck(texte: string): VerificationDate {
  const d = texte.trim();
  const m = FORME_AFFICHAGE.exec(d);
  if (!m) return { ok: false, message: MESSAGE_FORMAT };
  const [, jj, mm, aaaa] = m;
  const jour = Number(jj);
  const mois = Number(mm);
  const annee = Number(aaaa);
  if (mois < 1 || mois > 12) return { ok: false, message: MESSAGE_MOIS };
  if (annee < YEAR_MIN || annee > YEAR_MAX) return { ok: false, message: MESSAGE_ANNEE };
  // day 00 lands here too: it does not exist in any month
  if (jour < 1 || jour > joursDansMois(annee, mois)) return { ok: false, message: messageDateInexistante(d) };
  return { ok: true, message: '', iso: `${aaaa}-${mm}-${jj}` };
}

/** Check of a date still being typed: an incomplete date is not reported. */
export function progressiveCheck(texte: string, obligatoire: boolean): VerificationDate {
  const t = texte.trim();
  if (t === '') return obligatoire ? { ok: false, message: MESSAGE_DATE_OBLIGATOIRE } : { ok: true, message: '' };
  const chiffres = t.replace(/[^0-9]/g, '');
  if (chiffres.length >= 2) {
    const jour = Number(chiffres.slice(0, 2));
    if (jour < 1 || jour > 31) return { ok: false, message: MESSAGE_JOUR };
  }
  if (chiffres.length >= 4) {
    const mois = Number(chiffres.slice(2, 4));
    if (mois < 1 || mois > 12) return { ok: false, message: MESSAGE_MOIS };
  }
  if (t.length === 10) return strictCheck(t);
  return { ok: true, message: '' };
}

/** What the date box shows after each keystroke or paste. */
export function mask(texte: string): string {
  if (DEBUT_ISO.test(texte.trim())) return isoToDisplay(texte);
  const c = texte.replace(/[^0-9]/g, '').slice(0, 8);
  if (c.length <= 2) return c;
  if (c.length <= 4) return `${c.slice(0, 2)}/${c.slice(2)}`;
  return `${c.slice(0, 2)}/${c.slice(2, 4)}/${c.slice(4)}`;
}

/** Display form of a text that begins with an ISO date, else the text unchanged. */
export function isoToDisplay(texte: string): string {
  const m = DEBUT_ISO.exec(texte.trim());
  if (!m) return texte;
  const [, aaaa, mm, jj] = m;
  return `${jj}/${mm}/${aaaa}`;
}

/** Character range (end exclusive) of the day, month or year segment under the caret. */
export function segmentAt(position: number): { debut: number; fin: number } {
  if (position <= 2) return { debut: 0, fin: 2 };
  if (position <= 5) return { debut: 3, fin: 5 };
  return { debut: 6, fin: 10 };
}

/** Sort key of a date: YYYY-MM-DD for a display-form text, any other text as it is. */
export function orderingKey(texte: string): string {
  const m = FORME_AFFICHAGE.exec(texte);
  if (!m) return texte;
  const [, jj, mm, aaaa] = m;
  return `${aaaa}-${mm}-${jj}`;
}
