import { today } from '../dates';
import type { FieldDef, Generateur, ModuleDef, Valeurs } from './types';

/** Prefix followed by the last four digits of the time in milliseconds (leading zeros kept). */
export function numeroAuto(prefixe: string, ms: number): string {
  const chiffres = String(Math.trunc(ms)).padStart(4, '0');
  return prefixe + chiffres.slice(-4);
}

export function valeurAuto(gen: Generateur, maintenant: Date): string {
  return gen.genre === 'numero' ? numeroAuto(gen.prefixe, maintenant.getTime()) : today(maintenant);
}

function defautChamp(champ: FieldDef, maintenant: Date): unknown {
  if (champ.auto) return valeurAuto(champ.auto, maintenant);
  if (champ.type === 'date') return today(maintenant);
  if ((champ.type === 'select' || champ.type === 'statut') && champ.options && champ.options.length > 0) {
    return champ.options[0];
  }
  return '';
}

/** Values of a new record: generators, today's dates, first options, then computed fields. */
export function valeursParDefaut(module: ModuleDef, maintenant: Date = new Date()): Valeurs {
  const v: Valeurs = {};
  for (const champ of module.champs) v[champ.cle] = defautChamp(champ, maintenant);
  return rafraichirCalcules(module, v);
}

/** The same values with every computed field replaced by its formula's result. */
export function rafraichirCalcules(module: ModuleDef, valeurs: Valeurs): Valeurs {
  const resultat: Valeurs = { ...valeurs };
  for (const champ of module.champs) {
    if (champ.type === 'calcule' && champ.calcule) {
      // every formula is clamped at 0 from below
      resultat[champ.cle] = Math.max(0, champ.calcule(valeurs));
    }
  }
  return resultat;
}

/** Example value sets with their computed fields filled, as they are generated. */
export function exemplesCalcules(module: ModuleDef): Valeurs[] {
  return module.exemples.map((e) => rafraichirCalcules(module, e));
}
