// The CSV exchange format: writing cells and files, reading them back.
// A text that a spreadsheet would take for a formula gets one leading
// apostrophe on the way out, and loses it on the way in.

export const BOM = '\uFEFF';
export const SEPARATEUR = ';';
export const FIN_LIGNE = '\r\n';

// "=", "+", "-", "@", tab or CR first, possibly behind apostrophes already
// (so a text that really starts with one comes back whole).
const DEBUT_FORMULE = /^'*[=+\-@\t\r]/;
// Signed numbers and phone numbers stay as they are: "+242 06 123 4567", "-1500".
const NOMBRE_OU_TELEPHONE = /^[+-]?[0-9 .,]*$/;
const PROTEGEE = /^'+[=+\-@\t\r]/;
const A_ENTOURER = /[;"\r\n]/;

// = + - @ tab CR and the apostrophe: the only first characters worth a closer look
const PREMIERS_SUSPECTS = new Set([61, 43, 45, 64, 9, 13, 39]);

/** The text with one apostrophe in front when a spreadsheet could run it as a formula. */
export function protegerFormule(t: string): string {
  if (!PREMIERS_SUSPECTS.has(t.charCodeAt(0))) return t;
  return DEBUT_FORMULE.test(t) && !NOMBRE_OU_TELEPHONE.test(t) ? "'" + t : t;
}

/** Removes the apostrophe that protegerFormule added. */
export function removeProtection(t: string): string {
  return PROTEGEE.test(t) ? t.slice(1) : t;
}

/** A number in plain decimal form, without grouping or exponent. */
export function nombreDecimal(x: number): string {
  if (!Number.isFinite(x)) return '';
  const abs = Math.abs(x);
  if (abs >= 1e21 || (abs !== 0 && abs < 1e-6)) return x.toLocaleString('en-US', { useGrouping: false, maximumFractionDigits: 20 });
  return String(x);
}

/** One value as a CSV cell: protected, then quoted when it holds ";", a quote, CR or LF. */
export function celluleCsv(v: unknown): string {
  if (v === undefined || v === null) return '';
  if (typeof v === 'number') return nombreDecimal(v);
  const t = protegerFormule(String(v));
  return A_ENTOURER.test(t) ? `"${t.replace(/"/g, '""')}"` : t;
}

/** A whole file: byte order mark, lines joined by CR LF, none after the last. */
export function texteCsv(lignes: readonly (readonly unknown[])[]): string {
  return BOM + lignes.map((l) => l.map(celluleCsv).join(SEPARATEUR)).join(FIN_LIGNE);
}

/** UTF-8 text of a file's bytes without its byte order mark; null when the bytes are not UTF-8. */
export function decoderUtf8(octets: Uint8Array | ArrayBuffer): string | null {
  try {
    const t = new TextDecoder('utf-8', { fatal: true, ignoreBOM: true }).decode(octets);
    return t.startsWith(BOM) ? t.slice(1) : t;
  } catch {
    return null;
  }
}

/**
 * Splits a file into lines at LF or CR LF outside quotes (a line break inside
 * a quoted value belongs to it) and drops blank lines. A quote still open at
 * the end means the file is cut or malformed: null, rather than the rest of
 * the file read as one value.
 */
export function decouperLignes(texte: string): string[] | null {
  const lignes: string[] = [];
  let entreGuillemets = false;
  let debut = 0;
  const garder = (fin: number) => {
    const l = texte.charCodeAt(fin - 1) === 13 ? texte.slice(debut, fin - 1) : texte.slice(debut, fin);
    if (l.trim() !== '') lignes.push(l);
  };
  for (let i = 0; i < texte.length; i++) {
    const c = texte.charCodeAt(i);
    if (c === 34) entreGuillemets = !entreGuillemets;
    else if (c === 10 && !entreGuillemets) {
      garder(i);
      debut = i + 1;
    }
  }
  if (entreGuillemets) return null;
  garder(texte.length);
  return lignes;
}

/** ";" when the first line holds one, else ",". */
export const separateurDe = (premiereLigne: string): string => (premiereLigne.includes(';') ? ';' : ',');

/** The cells of one line, each trimmed; a trailing separator gives a final empty cell. */
export function cellulesLigne(ligne: string, sep: string): string[] {
  const out: string[] = [];
  let cellule = '';
  let entreGuillemets = false;
  for (let i = 0; i < ligne.length; i++) {
    const c = ligne[i];
    if (entreGuillemets) {
      if (c === '"') {
        if (ligne[i + 1] === '"') {
          cellule += '"';
          i++;
        } else entreGuillemets = false;
      } else cellule += c;
    } else if (c === '"') entreGuillemets = true;
    else if (c === sep) {
      out.push(cellule.trim());
      cellule = '';
    } else cellule += c;
  }
  out.push(cellule.trim());
  return out;
}
