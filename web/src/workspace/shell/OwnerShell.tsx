import { useCallback, useMemo } from 'react';
import { structureEffective, type Structure } from '../../core/identity';
import { LOCAL_RECORDS } from '../../core/recordSource';
import { AssistantScreen } from '../../security/AssistantScreen';
import { clearSessionMarker, createOwner, readAccounts, writeSessionMarker, type Compte } from '../../security/accounts';
import { LIMITE_MAITRE_MS, RAISON_ARRIERE_PLAN, RAISON_INACTIVITE, RAISON_MANUELLE, type CauseExpiration } from '../../security/lock';
import { LoginScreen } from '../../security/LoginScreen';
import { useWifiOwner } from '../../sharing/useWifiOwner';
import { LoadingText } from '../../ui/LoadingText';
import { screenAllowed } from '../navigation/screens';
import { FirstScreen } from './FirstScreen';
import { LOCK_LABELS } from './frameCommands';
import { sessionView } from './session';
import { StartupFailure } from './StartupFailure';
import { useWorkingState } from './useWorkingState';
import { useDisplayPreferences } from './useDisplayPreferences';
import { useOwnerStartup } from './useOwnerStartup';
import { useLastActivity, useSessionWatch } from './useSessionWatch';
import type { WorkingSession } from './useShellContexts';
import { useWindowLayout } from './useWindowLayout';
import { usePrefetchWorkingParts } from './workingParts';
import { WorkingShell } from './WorkingShell';

const COUNTS = LOCAL_RECORDS.counts;

/** The owner's device: its accounts, lock and Wi-Fi sharing over this device's database. */
export function OwnerShell() {
  const layout = useWindowLayout();
  const activity = useLastActivity();
  const { session, dispatchSession, structure, setStructure } = useOwnerStartup(activity);
  const { pret, comptes, compte, verrouille, raison, verrous, echec } = session;
  const compteId = compte?.id ?? null;
  const state = useWorkingState();
  const { dispatch } = state;
  const display = useDisplayPreferences(compteId, layout.fenetre.modeTelephone);

  const wifi = useWifiOwner({ pret, structure, recompter: COUNTS.refresh });
  const { echangerMaintenant } = wifi;
  // Screens recount right after changing local data: collaborators get the change at once too.
  const recount = useCallback(async () => {
    await COUNTS.refresh();
    void echangerMaintenant();
  }, [echangerMaintenant]);

  const lock = useCallback(
    (texte: string) => {
      clearSessionMarker();
      dispatchSession({ type: 'verrouiller', raison: texte });
      dispatch({ type: 'verrouillage' });
      // The unlock checks the accounts as they are now (revoked, added, new PIN), not as they were at start-up.
      void readAccounts().then((r) => {
        if (r.ok) dispatchSession({ type: 'comptes-relus', comptes: r.comptes });
      });
    },
    [dispatch, dispatchSession],
  );
  const expire = useCallback((cause: CauseExpiration) => lock(cause === 'inactivite' ? RAISON_INACTIVITE : RAISON_ARRIERE_PLAN), [lock]);
  useSessionWatch(pret && compteId && !verrouille ? compteId : null, LIMITE_MAITRE_MS, expire, activity);

  const vue = sessionView(session);
  usePrefetchWorkingParts(vue !== 'chargement');

  const connecte = useCallback(
    (c: Compte) => {
      writeSessionMarker(c.id);
      activity.current = Date.now();
      dispatchSession({ type: 'connecte', compte: c });
      dispatch({ type: 'deverrouillage', viderPile: compteId !== c.id });
    },
    [compteId, activity, dispatch, dispatchSession],
  );

  const terminerAssistant = useCallback(
    async (identifiant: string, pin: string, st: Structure) => {
      const r = await createOwner(identifiant, pin, st);
      if (!r.ok) return r;
      activity.current = Date.now();
      setStructure(structureEffective(st));
      await COUNTS.refresh();
      dispatchSession({ type: 'proprietaire-cree', compte: r.compte });
      dispatch({ type: 'deverrouillage', viderPile: true });
      return { ok: true, message: '' };
    },
    [activity, dispatch, dispatchSession, setStructure],
  );

  const working = useMemo<WorkingSession | null>(
    () => compte && { compte, structure, changerStructure: setStructure, recompter: recount, allowed: screenAllowed, modeCollaborateur: false },
    [compte, structure, setStructure, recount],
  );
  const verrou = useMemo(() => ({ libelles: LOCK_LABELS, verrouiller: () => lock(RAISON_MANUELLE) }), [lock]);

  if (vue === 'echec') return <StartupFailure layout={layout} message={echec} retry={() => dispatchSession({ type: 'reessayer' })} />;
  if (vue === 'chargement') return <LoadingText />;
  if (vue !== 'travail' || !working) {
    return (
      <FirstScreen layout={layout}>
        {!compte ? (
          <AssistantScreen onTerminer={terminerAssistant} />
        ) : (
          <LoginScreen key={verrous} comptes={comptes} raisonVerrouillage={raison} onConnecte={connecte} />
        )}
      </FirstScreen>
    );
  }
  return <WorkingShell session={working} state={state} layout={layout} display={display} records={LOCAL_RECORDS} verrou={verrou} wifi={wifi} />;
}
