import { useEffect, useReducer, useState, type RefObject } from 'react';
import { loadStructure, structureParDefaut, type Structure } from '../../core/identity';
import { LOCAL_RECORDS } from '../../core/recordSource';
import { readAccounts, readSessionMarker } from '../../security/accounts';
import { initialSession, sessionReducer } from './session';
import { chooseStartup } from './startup';

/** The owner's start-up: accounts and lock state, identity, record counts; again at every retry. */
export function useOwnerStartup(activity: RefObject<number>) {
  const [session, dispatchSession] = useReducer(sessionReducer, initialSession);
  const [structure, setStructure] = useState<Structure>(structureParDefaut);
  const { tentative } = session;

  useEffect(() => {
    let cancelled = false;
    void (async () => {
      const d = chooseStartup(await readAccounts(), readSessionMarker());
      if (d.etat === 'echec') {
        if (!cancelled) dispatchSession({ type: 'demarrage', demarrage: d });
        return;
      }
      const st = await loadStructure();
      await LOCAL_RECORDS.counts.refresh();
      if (cancelled) return;
      setStructure(st.structure);
      activity.current = Date.now();
      dispatchSession({ type: 'demarrage', demarrage: d });
    })();
    return () => {
      cancelled = true;
    };
  }, [tentative, activity]);

  return { session, dispatchSession, structure, setStructure };
}
