// A value several screens read and any code may replace: readers subscribe
// and are told after each change. Made for React's useSyncExternalStore
// (the value stays the same object until it is replaced).

export interface ValeurPartagee<T> {
  lire(): T;
  ecrire(v: T): void;
  /** Calls `f` after every change; returns the unsubscribe function. */
  abonner(f: () => void): () => void;
}

export function valeurPartagee<T>(initiale: T): ValeurPartagee<T> {
  let valeur = initiale;
  const abonnes = new Set<() => void>();
  return {
    lire: () => valeur,
    ecrire(v) {
      if (Object.is(v, valeur)) return;
      valeur = v;
      for (const f of [...abonnes]) {
        try {
          f();
        } catch {
          // one reader's failure does not stop the others hearing of the change
        }
      }
    },
    abonner(f) {
      abonnes.add(f);
      return () => {
        abonnes.delete(f);
      };
    },
  };
}
