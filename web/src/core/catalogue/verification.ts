import { strictCheck } from '../dates';
import { nombreOuNull } from './nombres';
import type { ModuleDef, Valeurs } from './types';

export const messageObligatoire = (libelle: string) => `Le champ « ${libelle} » est obligatoire.`;
export const messageNegatif = (libelle: string) => `Le champ « ${libelle} » ne peut pas être négatif.`;

export interface ErreurChamp {
  cle: string;
  message: string;
}

export interface ResultatVerification {
  ok: boolean;
  /** All messages, one per line, in field order; empty when ok. */
  message: string;
  /** At most one message per failing field, in field order. */
  erreurs: ErreurChamp[];
}

/** Absent, null, or text that is empty once trimmed; the number 0 is not blank. */
export function estVide(v: unknown): boolean {
  return v === undefined || v === null || (typeof v === 'string' && v.trim() === '');
}

/** Checks made before a record is saved; nothing may be saved unless ok. */
export function checkValues(module: ModuleDef, valeurs: Valeurs): ResultatVerification {
  const erreurs: ErreurChamp[] = [];
  for (const champ of module.champs) {
    const v = valeurs[champ.cle];
    if (estVide(v)) {
      if (champ.obligatoire) erreurs.push({ cle: champ.cle, message: messageObligatoire(champ.libelle) });
      continue;
    }
    if (champ.type === 'date') {
      const d = strictCheck(String(v));
      if (!d.ok) erreurs.push({ cle: champ.cle, message: d.message });
    } else if (champ.type === 'entier' || champ.type === 'montant') {
      const x = nombreOuNull(v);
      if (x !== null && x < 0) erreurs.push({ cle: champ.cle, message: messageNegatif(champ.libelle) });
    }
  }
  return { ok: erreurs.length === 0, message: erreurs.map((e) => e.message).join('\n'), erreurs };
}
