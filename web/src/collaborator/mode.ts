// Collaborator mode for this page: decided once at start-up, then one client,
// one session for the page's life; its Wi-Fi conflicts join the pending list.

import { hasNativeHost } from '../platform/host';
import { prefs } from '../platform/prefs';
import { session as sessionStore } from '../platform/session';
import { conflitsPartages, type ListeConflits } from './conflicts';
import { detecterCollaborateur, environnementPage, type DetectionCollaborateur } from './detect';
import { libelleCetAppareil } from './device';
import { deriveurParallele, type Deriveur } from './hash';
import { createWifiClient, type ClientWifi } from './http';
import { SessionCollaborateur } from './session';
import type { ConflitEnAttente } from '../merge/pendingConflicts';

export interface ModeCollaborateur {
  detection: DetectionCollaborateur;
  client: ClientWifi;
  session: SessionCollaborateur;
  /** The application's pending conflicts, which the conflict dialog shows. */
  conflits: ListeConflits<ConflitEnAttente>;
  deriver: Deriveur;
  libelleAppareil: string;
}

export function createCollaboratorMode(detection: DetectionCollaborateur, client: ClientWifi): ModeCollaborateur {
  const conflits = conflitsPartages;
  const session = new SessionCollaborateur({ client, prefs, jetons: sessionStore, addConflicts: (c) => conflits.ajouter(c) });
  return { detection, client, session, conflits, deriver: deriveurParallele(), libelleAppareil: libelleCetAppareil() };
}

/** Collaborator mode when this page was served by a master device, else null (the owner's application). */
export async function detecterModePage(): Promise<ModeCollaborateur | null> {
  const client = createWifiClient({ jetons: sessionStore, appareils: prefs });
  const detection = await detecterCollaborateur(environnementPage(hasNativeHost(), () => client.info()));
  return detection.estSecondaire ? createCollaboratorMode(detection, client) : null;
}
