import { useEffect, useRef, type RefObject } from 'react';
import { environnementNavigateur, startWatch, type CauseExpiration } from '../../security/lock';

/** The time of the last activity, moved on at every sign-in and start-up. */
export function useLastActivity(): RefObject<number> {
  return useRef(Date.now());
}

/**
 * The session watch: runs while `watched` names a session (null: none works unlocked), and starts
 * afresh when it names another one.
 */
export function useSessionWatch(watched: string | null, limiteMs: number, onExpire: (cause: CauseExpiration) => void, activity: RefObject<number>) {
  useEffect(() => {
    if (watched === null) return;
    return startWatch(environnementNavigateur(), {
      limiteMs,
      derniereActivite: activity.current,
      surActivite: (t) => {
        activity.current = t;
      },
      surExpiration: onExpire,
    });
  }, [watched, limiteMs, onExpire, activity]);
}
