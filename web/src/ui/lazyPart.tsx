// A part of the interface whose code comes in its own chunk: fetched on first
// need or ahead of time, drawn at once when already here, fetched again after
// a failure only when the user asks for it (or by a later background fetch).

import { use, type ComponentType, type ReactNode } from 'react';

/** The code of a part could not be fetched (network gone, server stopped). */
export class PartLoadError extends Error {
  constructor(cause: unknown) {
    super(cause instanceof Error ? cause.message : String(cause));
    this.name = 'PartLoadError';
  }
}

export interface LazyPart<P> {
  /** Draws the part; suspends while its code is on its way, throws `PartLoadError` when it failed. */
  Component(props: P): ReactNode;
  /** Fetches the code ahead of time; true once it is here, false on failure. */
  preload(): Promise<boolean>;
}

// Moves on with each "Réessayer": a failure seen on screen is kept until then,
// so that drawing again shows it instead of fetching in a loop.
let essai = 0;

export function retryFailedParts(): void {
  essai++;
}

export function lazyPart<P extends object>(load: () => Promise<ComponentType<P>>): LazyPart<P> {
  let loaded: ComponentType<P> | null = null;
  let pending: Promise<ComponentType<P>> | null = null;
  let pendingEssai = 0;
  let failed = false;

  const start = (enFond: boolean): Promise<ComponentType<P>> => {
    failed = false;
    pendingEssai = essai;
    const p: Promise<ComponentType<P>> = load().then(
      (c) => (loaded = c),
      (e: unknown) => {
        if (pending === p) {
          // A background failure that nobody saw is forgotten: the next need fetches again.
          if (enFond) pending = null;
          else failed = true;
        }
        throw new PartLoadError(e);
      },
    );
    pending = p;
    return p;
  };

  function Component(props: P): ReactNode {
    let Loaded = loaded;
    if (!Loaded) {
      const p = pending && !(failed && pendingEssai !== essai) ? pending : start(false);
      Loaded = use(p);
    }
    return <Loaded {...props} />;
  }

  return {
    Component,
    preload: () =>
      (pending && !failed ? pending : start(true)).then(
        () => true,
        () => false,
      ),
  };
}
