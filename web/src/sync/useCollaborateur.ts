// React views of the collaborator's session and of its pending conflicts.
import { useCallback, useSyncExternalStore } from 'react';
import type { ModeCollaborateur } from './collabMode';
import type { ConflitWifi, EtatCollab } from './collabSession';

const AUCUN: readonly ConflitWifi[] = [];

/** The session's state, or null outside collaborator mode. */
export function useEtatCollab(mode: ModeCollaborateur | null): EtatCollab | null {
  const abonner = useCallback((fn: () => void) => (mode ? mode.session.abonner(fn) : () => {}), [mode]);
  return useSyncExternalStore(abonner, () => (mode ? mode.session.etat() : null));
}

/** The pending Wi-Fi conflicts (empty outside collaborator mode). */
export function useConflitsWifi(mode: ModeCollaborateur | null): readonly ConflitWifi[] {
  const abonner = useCallback((fn: () => void) => (mode ? mode.conflits.abonner(fn) : () => {}), [mode]);
  return useSyncExternalStore(abonner, () => (mode ? mode.conflits.liste() : AUCUN));
}
