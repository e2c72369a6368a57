import type { IndicatorValue, ModuleDef, Valeurs } from './types';

/**
 * Records the indicators count: the listed ones without the examples, or all
 * of them (examples included) when nothing else is listed.
 */
export function baseIndicateurs(listes: readonly Valeurs[]): readonly Valeurs[] {
  const reels = listes.filter((e) => e.est_exemple !== true);
  return reels.length > 0 ? reels : listes;
}

/** Key figures of a module over the listed records, in definition order. */
export function evaluerIndicateurs(module: ModuleDef, listes: readonly Valeurs[]): IndicatorValue[] {
  const r = baseIndicateurs(listes);
  return module.indicateurs.map((ind) => ({
    libelle: ind.libelle,
    valeur: ind.formule(r),
    estMontant: ind.estMontant,
  }));
}
