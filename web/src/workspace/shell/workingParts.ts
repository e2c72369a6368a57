// The working frame, its screens and overlays come in their own chunk, apart
// from the first screens (start-up, assistant, login, join). It is fetched in
// the background once a first screen is drawn, so that signing in does not wait.

import { useEffect } from 'react';
import { lazyPart } from '../../ui/lazyPart';

const loadWorkingArea = () => import('./workingArea');

export const FramePart = lazyPart(() => loadWorkingArea().then((m) => m.Frame));
export const CurrentScreenPart = lazyPart(() => loadWorkingArea().then((m) => m.CurrentScreen));
export const CollabBannerPart = lazyPart(() => loadWorkingArea().then((m) => m.CollabBanner));
export const ConflictDialogPart = lazyPart(() => loadWorkingArea().then((m) => m.ConflictDialog));

/** Fetches the working chunk ahead of need; a failure is left to the moment it is needed. */
export async function prefetchWorkingParts(): Promise<void> {
  await Promise.all([FramePart, CurrentScreenPart, CollabBannerPart, ConflictDialogPart].map((p) => p.preload()));
}

/** Once a first screen is drawn, the working screens' code comes in the background. */
export function usePrefetchWorkingParts(firstScreenShown: boolean) {
  useEffect(() => {
    if (!firstScreenShown) return;
    const timer = setTimeout(() => void prefetchWorkingParts(), 0);
    return () => clearTimeout(timer);
  }, [firstScreenShown]);
}
