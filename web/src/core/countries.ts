// The fixed country table: dialling code and currency of each country offered.

/** One row of the country table. */
export interface Pays {
  nom: string;
  code: string;
  indicatif: string;
  /** ISO currency. */
  devise: string;
  /** Currency written after amounts. */
  deviseAffichee: string;
}

const p = (nom: string, code: string, indicatif: string, devise: string, deviseAffichee: string): Pays => ({
  nom,
  code,
  indicatif,
  devise,
  deviseAffichee,
});

/** The 13 countries, in the order of the selection lists. */
export const PAYS: readonly Pays[] = [
  p('Cameroun', 'CM', '+237', 'XAF', 'FCFA'),
  p('République centrafricaine', 'CF', '+236', 'XAF', 'FCFA'),
  p('République du Congo', 'CG', '+242', 'XAF', 'FCFA'),
  p('Gabon', 'GA', '+241', 'XAF', 'FCFA'),
  p('Tchad', 'TD', '+235', 'XAF', 'FCFA'),
  p('Bénin', 'BJ', '+229', 'XOF', 'FCFA'),
  p('Burkina Faso', 'BF', '+226', 'XOF', 'FCFA'),
  p("Côte d'Ivoire", 'CI', '+225', 'XOF', 'FCFA'),
  p('Mali', 'ML', '+223', 'XOF', 'FCFA'),
  p('Niger', 'NE', '+227', 'XOF', 'FCFA'),
  p('Sénégal', 'SN', '+221', 'XOF', 'FCFA'),
  p('Togo', 'TG', '+228', 'XOF', 'FCFA'),
  p('République démocratique du Congo', 'CD', '+243', 'CDF', 'CDF'),
];

/** Code of the default country. */
export const PAYS_DEFAUT = 'CG';

/** The row of a country code; an unknown or empty code gives the default country. */
export function paysParCode(code: unknown): Pays {
  return PAYS.find((x) => x.code === code) ?? (PAYS.find((x) => x.code === PAYS_DEFAUT) as Pays);
}

/** How a country reads in a selection list, e.g. "Gabon (+241 — FCFA)". */
export function libellePays(pays: Pays): string {
  return `${pays.nom} (${pays.indicatif} — ${pays.deviseAffichee})`;
}

/** The two top-right header lines of a country: its name, then its currency. */
export function mentionsPays(pays: Pays): string {
  return `${pays.nom}\nDevise : ${pays.deviseAffichee} (${pays.devise})`;
}
