// React view of the collaborator's session.
import { useCallback, useSyncExternalStore } from 'react';
import type { ModeCollaborateur } from './mode';
import type { EtatCollab } from './session';

/** The session's state, or null outside collaborator mode. */
export function useEtatCollab(mode: ModeCollaborateur | null): EtatCollab | null {
  const subscribe = useCallback((fn: () => void) => (mode ? mode.session.abonner(fn) : () => {}), [mode]);
  return useSyncExternalStore(subscribe, () => (mode ? mode.session.etat() : null));
}
