import type { FieldDef, Formule, Generateur, TypeChamp } from './types';

interface Options {
  obligatoire?: boolean;
  court?: boolean;
  options?: readonly string[];
  auto?: Generateur;
  calcule?: Formule;
}

/** Field definition with the catalogue defaults (not required, not short). */
export function champ(cle: string, libelle: string, type: TypeChamp, o: Options = {}): FieldDef {
  const def: FieldDef = {
    cle,
    libelle,
    type,
    obligatoire: o.obligatoire ?? false,
    court: o.court ?? false,
  };
  if (o.options) def.options = o.options;
  if (o.auto) def.auto = o.auto;
  if (o.calcule) def.calcule = o.calcule;
  return def;
}

export const numero = (prefixe: string): Generateur => ({ genre: 'numero', prefixe });
export const AUJOURDHUI: Generateur = { genre: 'aujourdhui' };

/** Required and short: most fields of the catalogue. */
export const REQ_COURT = { obligatoire: true, court: true } as const;

export const MODES_PAIEMENT = [
  'Espèces',
  'MTN Mobile Money',
  'Airtel Money',
  'Orange Money',
  'Wave',
  'Virement bancaire',
] as const;
