/** Value kinds a field can hold. */
export type TypeChamp =
  | 'texte'
  | 'textarea'
  | 'date'
  | 'select'
  | 'statut'
  | 'entier'
  | 'montant'
  | 'calcule';

/** Business values of one record (or of a form being edited), by field key. */
export type Valeurs = Record<string, unknown>;

/** Default-value generator of a new record. */
export type Generateur =
  /** module prefix + last four digits of the current time in milliseconds */
  | { genre: 'numero'; prefixe: string }
  /** today's date as JJ/MM/AAAA */
  | { genre: 'aujourdhui' };

export type Formule = (valeurs: Valeurs) => number;

export interface FieldDef {
  cle: string;
  libelle: string;
  type: TypeChamp;
  obligatoire: boolean;
  court: boolean;
  /** Allowed values of `select` and `statut` fields, in display order. */
  options?: readonly string[];
  auto?: Generateur;
  /** Present on `calcule` fields only. */
  calcule?: Formule;
}

export interface IndicatorDef {
  libelle: string;
  estMontant: boolean;
  formule: (enregistrements: readonly Valeurs[]) => number;
}

export interface DocumentDef {
  id: string;
  nom: string;
}

export type SensTri = 'asc' | 'desc';

export interface TriDef {
  colonne: string;
  sens: SensTri;
}

export interface ModuleDef {
  id: string;
  nom: string;
  nomCourt: string;
  icone: string;
  table: string;
  objetCentral: string;
  champs: readonly FieldDef[];
  /** Six list columns; the first four are also indexed by the database. */
  colonnes: readonly string[];
  triDefaut: TriDef;
  indicateurs: readonly IndicatorDef[];
  documents: readonly DocumentDef[];
  /** Base values of the demonstration records; computed fields are filled at generation. */
  exemples: readonly Valeurs[];
}

/** One evaluated key figure. */
export interface IndicatorValue {
  libelle: string;
  valeur: number;
  estMontant: boolean;
}
