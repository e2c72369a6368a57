// Where a learner stands: badge of each module, passed count, diploma.

import type { ModuleDef } from '../core/catalogue/types';
import { estReussie } from './marking';
import type { ResultatsApprenant } from './results';

export type TonBadge = 'succes' | 'attention';

export interface Badge {
  libelle: 'Réussi' | 'À commencer' | 'À reprendre';
  ton: TonBadge;
}

/** "Réussi" from 14, "À commencer" without a mark, "À reprendre" below 14. */
export function badge(note: number | undefined): Badge {
  if (estReussie(note)) return { libelle: 'Réussi', ton: 'succes' };
  if (typeof note !== 'number') return { libelle: 'À commencer', ton: 'attention' };
  return { libelle: 'À reprendre', ton: 'attention' };
}

/** The mark as shown on a module card. */
export function noteAffichee(note: number | undefined): string {
  return typeof note === 'number' ? `${note}/20` : 'À évaluer';
}

export function passedCount(modules: readonly ModuleDef[], resultats: ResultatsApprenant): number {
  return modules.filter((m) => estReussie(resultats[m.id]?.note)).length;
}

/** Every module of the catalogue passed. */
export function diplomaEarned(modules: readonly ModuleDef[], resultats: ResultatsApprenant): boolean {
  return modules.length > 0 && passedCount(modules, resultats) === modules.length;
}
