// The pending conflicts raised over Wi-Fi, in arrival order, until the
// conflict dialog settles them one by one (or drops them all).

export interface ListeConflits<C> {
  liste(): readonly C[];
  ajouter(conflits: readonly C[]): void;
  /** The first conflict leaves the list (it was settled). */
  retirerPremier(): void;
  vider(): void;
  abonner(fn: () => void): () => void;
}

export function creerListeConflits<C>(): ListeConflits<C> {
  let courant: readonly C[] = [];
  const abonnes = new Set<() => void>();
  const changer = (l: readonly C[]) => {
    courant = l;
    for (const fn of [...abonnes]) fn();
  };
  return {
    liste: () => courant,
    ajouter: (c) => {
      if (c.length > 0) changer([...courant, ...c]);
    },
    retirerPremier: () => {
      if (courant.length > 0) changer(courant.slice(1));
    },
    vider: () => {
      if (courant.length > 0) changer([]);
    },
    abonner: (fn) => {
      abonnes.add(fn);
      return () => abonnes.delete(fn);
    },
  };
}
