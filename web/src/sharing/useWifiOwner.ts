// The owner's Wi-Fi sharing as the shell holds it: the server status, the
// invitation list, the 2-second exchange while the server runs, and the
// immediate exchange after a local change.

import { useCallback, useEffect, useMemo, useRef, useState } from 'react';
import type { Structure } from '../core/identity';
import { hasNativeHost } from '../platform/host';
import { readInvitations } from '../security/invitationStore';
import type { Invitation } from '../security/invitations';
import { createWifiExchange, type ResultatEchange } from './exchange';
import { etatServeur, statutParDefaut, type SessionWifi, type StatutServeur } from './host';
import { toggleSharing, revoquerAppareil, type ResultatBascule } from './toggle';

/** Period of the exchange while the server runs. */
export const PERIODE_ECHANGE_MS = 2000;

/**
 * A session's last activity moves with every request of its collaborator;
 * followed only when it moved this much, so that the page is not redrawn at
 * every exchange while a collaborator works.
 */
export const PAS_ACTIVITE_MS = 30_000;

/** Same sessions as far as the owner's page shows them. */
export function sameSessions(a: readonly SessionWifi[], b: readonly SessionWifi[]): boolean {
  if (a.length !== b.length) return false;
  return a.every((x, i) => {
    const y = b[i];
    if (Math.abs(x.derniere_activite_ms - y.derniere_activite_ms) >= PAS_ACTIVITE_MS) return false;
    return JSON.stringify({ ...x, derniere_activite_ms: 0 }) === JSON.stringify({ ...y, derniere_activite_ms: 0 });
  });
}

const sameJson = (a: unknown, b: unknown) => JSON.stringify(a) === JSON.stringify(b);

export interface WifiOwner {
  statut: StatutServeur;
  invitations: Invitation[];
  /** Sign-ins refused over the last hour, per identifiant, as the last pull told. */
  refus: Record<string, number>;
  /** Moves on whenever the server's updates changed the accounts (the team screen reloads them). */
  versionComptes: number;
  definirInvitations(liste: Invitation[]): void;
  /** Starts or stops the server (the team screen's toggle). */
  basculer(utilisateur: string): Promise<ResultatBascule>;
  revoquerAppareil(session: SessionWifi, utilisateur: string): Promise<ResultatBascule>;
  /** One exchange now when the server runs (after a local change); skipped while one runs. */
  echangerMaintenant(): Promise<void>;
}

interface Options {
  /** The shell has read the accounts: start-up reads may begin. */
  pret: boolean;
  structure: Structure;
  /** Recounts the records per module after collaborators' writes. */
  recompter(): Promise<void>;
}

export function useWifiOwner({ pret, structure, recompter: recount }: Options): WifiOwner {
  const [statut, setStatut] = useState<StatutServeur>(statutParDefaut);
  const [invitations, setInvitations] = useState<Invitation[]>([]);
  const [versionComptes, setVersionComptes] = useState(0);
  const [refus, setRefus] = useState<Record<string, number>>({});
  const memoire = useRef({ invitations, structure });
  memoire.current = { invitations, structure };
  const courant = useRef(statut);
  courant.current = statut;
  const refusRef = useRef(refus);
  refusRef.current = refus;
  const recountRef = useRef(recount);
  recountRef.current = recount;

  const echange = useMemo(() => createWifiExchange(() => memoire.current), []);

  // State is set only when it really changed: every set redraws the whole shell.
  const suivre = useCallback(async (r: ResultatEchange) => {
    if (r.saute) return;
    const avant = courant.current;
    if (r.sessions !== null && avant.actif) {
      const sessions = r.sessions;
      const revision = r.revision ?? 0;
      if (avant.revision !== revision || !sameSessions(avant.sessions, sessions)) {
        setStatut((s) => (s.actif ? { ...s, sessions, revision } : s));
      }
    }
    if (r.refus !== null && !sameJson(refusRef.current, r.refus)) {
      const vus = r.refus;
      setRefus((deja) => (sameJson(deja, vus) ? deja : vus));
    }
    if (r.invitations && !sameJson(memoire.current.invitations, r.invitations)) setInvitations(r.invitations);
    if (r.comptesMaj) setVersionComptes((n) => n + 1);
    if (r.ecrites > 0) await recountRef.current();
  }, []);

  // Start-up: the stored invitations, the server's status, and the collaborators' writes an
  // earlier session stored without applying.
  useEffect(() => {
    if (!pret) return;
    let annule = false;
    void (async () => {
      const inv = await readInvitations();
      if (!annule && inv.invitations) setInvitations(inv.invitations);
      if (hasNativeHost()) {
        const s = await etatServeur();
        if (!annule) setStatut(s);
      }
      if (!annule) await suivre(await echange.appliquerReliquat());
    })();
    return () => {
      annule = true;
    };
  }, [pret, echange, suivre]);

  useEffect(() => {
    if (!statut.actif || !hasNativeHost()) return;
    const minuterie = setInterval(() => void echange.echanger().then(suivre), PERIODE_ECHANGE_MS);
    return () => clearInterval(minuterie);
  }, [statut.actif, echange, suivre]);

  const echangerMaintenant = useCallback(async () => {
    if (!courant.current.actif || !hasNativeHost()) return;
    await suivre(await echange.echanger());
  }, [echange, suivre]);

  const toggle = useCallback(
    async (utilisateur: string) => {
      const r = await toggleSharing(courant.current, utilisateur, memoire.current, echange);
      setStatut(r.statut);
      return r;
    },
    [echange],
  );

  const revoquer = useCallback(async (session: SessionWifi, utilisateur: string) => {
    const r = await revoquerAppareil(session, courant.current, utilisateur);
    if (r.ok) setStatut((s) => ({ ...s, sessions: s.sessions.filter((x) => x.token !== session.token) }));
    return r;
  }, []);

  return useMemo(
    () => ({ statut, invitations, refus, versionComptes, definirInvitations: setInvitations, basculer: toggle, revoquerAppareil: revoquer, echangerMaintenant }),
    [statut, invitations, refus, versionComptes, toggle, revoquer, echangerMaintenant],
  );
}
