import { useCallback, useEffect, useMemo, useState } from 'react';
import type { Compte } from '../../core/account';
import { roleLabel } from '../../core/roles';
import { settleWifiConflict } from '../../collaborator/conflicts';
import type { Connexion } from '../../collaborator/login';
import type { ModeCollaborateur } from '../../collaborator/mode';
import { collaboratorRecords } from '../../collaborator/recordSource';
import { MSG_FIN_ARRIERE_PLAN, MSG_FIN_INACTIVITE } from '../../collaborator/session';
import { useEtatCollab } from '../../collaborator/useCollaborateur';
import type { Resolveur } from '../../merge/ConflictDialog';
import { LIMITE_COLLABORATEUR_MS, type CauseExpiration } from '../../security/lock';
import { JoinScreen } from '../../team/JoinScreen';
import { LoadingText } from '../../ui/LoadingText';
import { collaboratorScreenAllowed } from '../navigation/screens';
import { FirstScreen } from './FirstScreen';
import { WIFI_SIGN_OUT_LABELS } from './frameCommands';
import { useWorkingState } from './useWorkingState';
import { useDisplayPreferences } from './useDisplayPreferences';
import { useLastActivity, useSessionWatch } from './useSessionWatch';
import type { WorkingSession } from './useShellContexts';
import { useWindowLayout } from './useWindowLayout';
import { usePrefetchWorkingParts } from './workingParts';
import { WorkingShell } from './WorkingShell';

const ignore = () => {};

/** A collaborator's signed-in account as the shell knows accounts (no secrets travel). */
function wifiAccount(c: Record<string, unknown>): Compte {
  const t = (v: unknown) => (typeof v === 'string' ? v : '');
  return {
    id: t(c.id) || t(c.identifiant),
    identifiant: t(c.identifiant),
    nom_affiche: t(c.nom_affiche),
    nom_complet: t(c.nom_complet) || t(c.identifiant),
    role: t(c.role),
    sel_hex: '',
    pin_hash_hex: '',
    actif: true,
    cree_le: t(c.cree_le),
  };
}

/**
 * A collaborator's page, served by the owner's device: no accounts or lock of its own, its session
 * is the master's; records are the owner's copy over Wi-Fi.
 */
export function CollaboratorShell({ mode }: { mode: ModeCollaborateur }) {
  const layout = useWindowLayout();
  const activity = useLastActivity();
  const [pret, setPret] = useState(false);
  const collab = useEtatCollab(mode)!;
  const compte = useMemo(() => (collab.compte ? wifiAccount(collab.compte) : null), [collab.compte]);
  const state = useWorkingState();
  const { dispatch } = state;
  const display = useDisplayPreferences(compte?.id ?? null, layout.fenetre.modeTelephone);

  useEffect(() => {
    let cancelled = false;
    void mode.session.demarrer().then(() => {
      if (cancelled) return;
      activity.current = Date.now();
      setPret(true);
    });
    return () => {
      cancelled = true;
    };
  }, [mode, activity]);

  // Inactivity ends the Wi-Fi session; a new session starts a new watch.
  const expire = useCallback((cause: CauseExpiration) => void mode.session.deconnecter(cause === 'inactivite' ? MSG_FIN_INACTIVITE : MSG_FIN_ARRIERE_PLAN), [mode]);
  useSessionWatch(pret && compte ? `${compte.id}|${collab.jeton ?? ''}` : null, LIMITE_COLLABORATEUR_MS, expire, activity);
  usePrefetchWorkingParts(pret);

  const records = useMemo(
    () =>
      collaboratorRecords({
        tables: () => mode.session.etat().tables,
        subscribe: (f) => mode.session.abonner(f),
        send: (m) => mode.session.ecrire(m),
      }),
    [mode],
  );
  // Conflicts are settled through the master; no team screen to tell.
  const resoudre = useMemo<Resolveur>(() => (c, choix) => settleWifiConflict(mode.session, c, choix), [mode]);

  const connecteWifi = useCallback(
    (c: Connexion) => {
      activity.current = Date.now();
      dispatch({ type: 'deverrouillage', viderPile: true });
      void mode.session.ouvrirSession(c);
    },
    [mode, activity, dispatch],
  );
  const signOut = useCallback(() => {
    dispatch({ type: 'verrouillage' });
    void mode.session.deconnecter();
  }, [mode, dispatch]);

  const working = useMemo<WorkingSession | null>(
    () =>
      compte && {
        compte,
        structure: collab.structure,
        changerStructure: ignore,
        recompter: records.counts.refresh,
        allowed: collaboratorScreenAllowed,
        modeCollaborateur: true,
        enLigneWifi: collab.enLigne,
      },
    [compte, collab.structure, collab.enLigne, records],
  );
  const verrou = useMemo(() => ({ libelles: WIFI_SIGN_OUT_LABELS, verrouiller: signOut }), [signOut]);

  if (!pret) return <LoadingText />;
  if (!working || !compte) {
    return (
      <FirstScreen layout={layout}>
        <JoinScreen mode={mode} messageInitial={collab.messageRejoindre} onConnecte={connecteWifi} />
      </FirstScreen>
    );
  }
  const banner = { etat: collab, libelleRole: roleLabel(compte.role), synchroniser: () => mode.session.synchroniser(), deconnecter: signOut };
  return <WorkingShell session={working} state={state} layout={layout} display={display} records={records} verrou={verrou} bandeau={banner} resoudre={resoudre} />;
}
