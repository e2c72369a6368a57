import type { FieldDef, TypeChamp } from './types';

const MOTS_MONTANT = ['total', 'reste', 'valeur', 'montant', 'cout', 'recette'];
const MOTS_TELEPHONE = ['telephone', 'tel', 'whatsapp'];

/** Money fields are shown as money, summed in document totals and sorted numerically. */
export function estChampMontant(cle: string, type: TypeChamp): boolean {
  if (type === 'montant') return true;
  return type === 'calcule' && MOTS_MONTANT.some((mot) => cle.includes(mot));
}

export function estMontant(champ: FieldDef): boolean {
  return estChampMontant(champ.cle, champ.type);
}

/** Text fields whose key names a phone ask for the telephone keypad. */
export function estChampTelephone(cle: string): boolean {
  const c = cle.toLowerCase();
  return MOTS_TELEPHONE.some((mot) => c.includes(mot));
}
