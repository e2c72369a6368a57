// Derived presentation of a catalogue field: short label, placeholder, hint,
// estimated label width and whether it may share a phone row.
import type { FieldDef } from './catalogue';

/** The part of a field definition the presentation reads. */
export type FieldLike = Pick<FieldDef, 'cle' | 'libelle' | 'type'> &
  Partial<Pick<FieldDef, 'obligatoire' | 'court' | 'options'>>;

export interface FieldPresentation {
  label: string;
  labelComplet: string;
  placeholder: string;
  hint: string;
  tooltip: string;
  largeurEmEstimee: number;
  compatibleDemiColonne: boolean;
}

export const SAMPLE_PHONE = '+242 06 123 45 67';

const CURRENCY_GROUP = String.raw`(?:FCFA|XAF|XOF|CDF|USD|EUR|F\s*CFA)`;
// `\s` in the rewrite table stands for "one or more whitespace characters".
const S = String.raw`\s+`;
const APOS = `['’]`;

const PAREN_CURRENCY = new RegExp(String.raw`\s*\(\s*${CURRENCY_GROUP}\s*\)`, 'gi');

// JavaScript's \b without the u flag counts ASCII letters, digits and
// underscore as word characters, which is the boundary these rules use.
const REWRITES: Array<[RegExp, string]> = [
  [new RegExp(String.raw`\s*\([^)]*${CURRENCY_GROUP}[^)]*\)`, 'gi'), ''],
  [/\s*\([^)]*\)/gi, ''],
  [new RegExp(String.raw`\bNum[ée]ro${S}d${APOS}`, 'gi'), 'N° '],
  [new RegExp(String.raw`\bNum[ée]ro${S}de${S}la${S}`, 'gi'), 'N° '],
  [new RegExp(String.raw`\bNum[ée]ro${S}du${S}`, 'gi'), 'N° '],
  [new RegExp(String.raw`\bNum[ée]ro${S}de${S}`, 'gi'), 'N° '],
  [new RegExp(String.raw`\bNum[ée]ro${S}`, 'gi'), 'N° '],
  [new RegExp(String.raw`\bDate${S}d${APOS}expiration${S}(?:de${S}l${APOS}|de${S}la${S}|du${S})?`, 'gi'), 'Fin '],
  [new RegExp(String.raw`\bDate${S}de${S}mise${S}en${S}`, 'gi'), 'Date '],
  [new RegExp(String.raw`\bDate${S}pr[ée]vue${S}de${S}`, 'gi'), 'Date '],
  [new RegExp(String.raw`\bMontant${S}total${S}`, 'gi'), 'Total '],
  [new RegExp(String.raw`\bMontant${S}restant${S}[àa]${S}`, 'gi'), 'Reste à '],
  [new RegExp(String.raw`\bMontant${S}du${S}`, 'gi'), ''],
  [new RegExp(String.raw`\bMontant${S}de${S}la${S}`, 'gi'), ''],
  [new RegExp(String.raw`\bMontant${S}des${S}`, 'gi'), ''],
  [new RegExp(String.raw`\bQuantit[ée]${S}totale${S}`, 'gi'), 'Qté '],
  [new RegExp(String.raw`\bNombre${S}total${S}de${S}`, 'gi'), 'Nb '],
  [new RegExp(String.raw`\bNombre${S}de${S}`, 'gi'), 'Nb '],
  [new RegExp(String.raw`\bR[ée]f[ée]rence${S}(?:du${S}|de${S}la${S}|d${APOS})?`, 'gi'), 'Réf. '],
  [new RegExp(String.raw`\br[ée]capitulative${S}`, 'gi'), ''],
  [new RegExp(String.raw`\bd[ée]ductibles${S}admises\b`, 'gi'), 'déductibles'],
  [new RegExp(String.raw`\br[ée]elle${S}du${S}`, 'gi'), ''],
  [/\bcalcul[ée]e?\b/gi, ''],
  [new RegExp(String.raw`\bactuellement${S}`, 'gi'), ''],
  [/\bconcern[ée]e?s?\b/gi, ''],
  [/\bofficiel(?:le)?\b/gi, ''],
  [/\bconstat[ée]e?s?\b/gi, ''],
  [/\benregistr[ée]e?s?\b/gi, ''],
  [/ {2,}/g, ' '],
];

const SMALL_WORDS = new Set(['de', 'du', 'des', 'la', 'le', 'les', "d'", "l'", 'd’', 'l’', 'et', 'ou', 'en', 'à', 'pour']);

export function fullLabel(field: Pick<FieldDef, 'cle' | 'libelle'>): string {
  const u = (field.libelle ?? '').trim();
  return u || field.cle;
}

function upperFirst(s: string): string {
  return s ? s.charAt(0).toUpperCase() + s.slice(1) : s;
}

/** Short label before the money suffix. */
function shortenLabel(u: string): { text: string; e: string } {
  const e = u.replace(PAREN_CURRENCY, '').trim();
  let r = e;
  for (const [re, rep] of REWRITES) r = r.replace(re, rep);
  if (r.length > 24) {
    const m = /\s*[,;:]/.exec(r);
    if (m) r = r.slice(0, m.index);
  }
  r = upperFirst(r.trim());
  if (r.length > 22) {
    const words = r.split(/\s+/).filter(Boolean);
    let built = '';
    for (const w of words) {
      const next = built ? `${built} ${w}` : w;
      if (next.length > 22 && built.length >= 6) break;
      built = next;
    }
    if (built.length >= 5) {
      const parts = built.split(' ');
      if (parts.length > 1 && SMALL_WORDS.has(parts[parts.length - 1].toLowerCase())) parts.pop();
      r = parts.join(' ');
    }
  }
  if (!r) r = e;
  return { text: r, e };
}

function escapeRe(s: string): string {
  return s.replace(/[.*+?^${}()|[\]\\]/g, '\\$&');
}

const MONEY_KEY_WORDS = ['montant', 'solde', 'total', 'part_', 'reste', 'arriere', 'avance', 'cout', 'prix'];
const NOT_MONEY_KEY_WORDS = ['moyenne', 'pct', 'pourcent'];

/** Whether the presentation shows the field with the currency suffix. */
export function presentedAsMoney(field: FieldLike): boolean {
  if (field.type === 'montant') return true;
  if (field.type !== 'calcule') return false;
  const key = field.cle.toLowerCase();
  const u = fullLabel(field);
  const currencyWord = /\b(?:FCFA|XAF|XOF|CDF|F\s*CFA)\b/i.test(u);
  const keyWord = MONEY_KEY_WORDS.some((w) => key.includes(w));
  return (currencyWord || keyWord) && !NOT_MONEY_KEY_WORDS.some((w) => key.includes(w));
}

/** Short label shown above inputs and in the record view. */
export function shortLabel(field: FieldLike, devise = 'FCFA'): string {
  const u = fullLabel(field);
  let label = shortenLabel(u).text;
  const codes = ['FCFA', 'XAF', 'XOF', 'CDF', 'USD', 'EUR', String.raw`F\s*CFA`, escapeRe(devise.trim())].filter(Boolean);
  label = label
    .replace(new RegExp(String.raw`\(\s*(?:${codes.join('|')})\s*\)`, 'gi'), '')
    .replace(/\([^)]*(?:FCFA|XAF|XOF|CDF)[^)]*\)/gi, '')
    .replace(/ {2,}/g, ' ')
    .trim();
  if (presentedAsMoney(field)) label = `${label} (${devise})`;
  return label;
}

const W092 = new Set(['M', 'W', '@', '#', '%']);
const W068_EXTRA = new Set([...'ÀÂÄÇÉÈÊËÎÏÔÖÙÛÜ']);
const W078 = new Set(['m', 'w']);
const W032 = new Set([...'il1!.,;:\'’|()[] ']);
const W042 = new Set([...'frtj-/']);

/** Estimated width of a text in em, rounded to 2 decimals. */
export function estimateWidthEm(text: string): number {
  let sum = 0;
  for (const ch of text) {
    if (W092.has(ch)) sum += 0.92;
    else if ((ch >= 'A' && ch <= 'Z') || W068_EXTRA.has(ch)) sum += 0.68;
    else if (W078.has(ch)) sum += 0.78;
    else if (W032.has(ch)) sum += 0.32;
    else if (W042.has(ch)) sum += 0.42;
    else sum += 0.56;
  }
  return Math.round(sum * 100) / 100;
}

export function isTelephoneKey(key: string): boolean {
  return /telephone|tel|whatsapp/i.test(key);
}

function halfRow(field: FieldLike, width: number): boolean {
  if (field.type === 'textarea') return false;
  const t = field.type;
  const typeOk =
    t === 'date' || t === 'montant' || t === 'entier' || t === 'calcule' || t === 'statut' ||
    (t === 'select' && (field.options ?? []).every((o) => o.length <= 20)) ||
    (t === 'texte' && !!field.court);
  return typeOk && width <= 8.6;
}

function placeholderFor(field: FieldLike, label: string): string {
  if (field.type === 'montant') return 'Ex. 25 000';
  if (field.type === 'entier') return 'Ex. 1';
  if (isTelephoneKey(field.cle)) return `Ex. ${SAMPLE_PHONE}`;
  if (field.type === 'textarea') return 'Précisions ou notes (facultatif)';
  return `Saisir ${label.toLowerCase()}`;
}

function hintFor(field: FieldLike, full: string, label: string): string {
  const m = /\(([^)]*)\)/.exec(full);
  if (m && !['fcfa', 'xaf', 'xof', 'cdf', 'auto'].includes(m[1].toLowerCase())) return upperFirst(m[1]);
  switch (field.type) {
    case 'montant': return 'Chiffres uniquement (espaces auto)';
    case 'calcule': return 'Calcul automatique en temps réel';
    case 'select':
    case 'statut': return 'Choisir une option';
    case 'textarea': return 'Notes facultatives';
    default: return `Renseigner : ${label.toLowerCase()}`;
  }
}

/** The full presentation record of a field. */
export function fieldPresentation(field: FieldLike, devise = 'FCFA'): FieldPresentation {
  const labelComplet = fullLabel(field);
  const label = shortLabel(field, devise);
  const largeurEmEstimee = estimateWidthEm(field.obligatoire ? `${label} *` : label);
  const hint = hintFor(field, labelComplet, label);
  return {
    label,
    labelComplet,
    placeholder: placeholderFor(field, label),
    hint,
    tooltip: `${labelComplet} — ${hint}`,
    largeurEmEstimee,
    compatibleDemiColonne: halfRow(field, largeurEmEstimee),
  };
}

export type PhoneWidth = 'half' | 'full';

/** Pairs neighbouring half-row fields on phones. */
export function phonePairing(fields: readonly FieldLike[], devise = 'FCFA'): Record<string, PhoneWidth> {
  const out: Record<string, PhoneWidth> = {};
  let pending: string | null = null;
  for (const f of fields) {
    if (fieldPresentation(f, devise).compatibleDemiColonne) {
      if (pending === null) pending = f.cle;
      else {
        out[pending] = 'half';
        out[f.cle] = 'half';
        pending = null;
      }
    } else {
      if (pending !== null) out[pending] = 'full';
      out[f.cle] = 'full';
      pending = null;
    }
  }
  if (pending !== null) out[pending] = 'full';
  return out;
}
