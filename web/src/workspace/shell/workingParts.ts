// The working frame, its screens and overlays come in their own chunk, apart
// from the first screens (start-up, assistant, login, join). It is fetched in
// the background once a first screen is drawn, so that signing in does not wait.

import { useEffect } from 'react';
import { lazyPart } from '../../ui/lazyPart';

const loadWorkingArea = () => import('./workingArea');

export const WorkingAreaPart = lazyPart(() => loadWorkingArea().then((m) => m.WorkingArea));

/** Fetches the working chunk ahead of need; a failure is left to the moment it is needed. */
export async function prefetchWorkingParts(): Promise<void> {
  await WorkingAreaPart.preload();
}

/** Once a first screen is drawn, the working screens' code comes in the background. */
export function usePrefetchWorkingParts(firstScreenShown: boolean) {
  useEffect(() => {
    if (!firstScreenShown) return;
    const timer = setTimeout(() => void prefetchWorkingParts(), 0);
    return () => clearTimeout(timer);
  }, [firstScreenShown]);
}
