// Per-module list state remembered for the lifetime of the window.
import type { ModuleDef, SensTri } from '../../core/catalogue';
import { FILTRE_TOUS } from './listRules';

export interface ViewMemory {
  recherche: string;
  filtreStatut: string;
  triColonne: string | null;
  triSens: SensTri;
  scrollY: number;
}

const memory = new Map<string, ViewMemory>();

export function recallView(module: ModuleDef): ViewMemory {
  return (
    memory.get(module.id) ?? {
      recherche: '',
      filtreStatut: FILTRE_TOUS,
      triColonne: module.triDefaut.colonne,
      triSens: module.triDefaut.sens,
      scrollY: 0,
    }
  );
}

export function rememberView(moduleId: string, patch: Partial<ViewMemory>, base: ViewMemory): ViewMemory {
  const next = { ...(memory.get(moduleId) ?? base), ...patch };
  memory.set(moduleId, next);
  return next;
}

/** For tests: forget every module. */
export function forgetViews(): void {
  memory.clear();
}
