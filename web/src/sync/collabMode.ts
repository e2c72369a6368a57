// Collaborator mode for this page: decided once at start-up, then one client,
// one session and one list of pending Wi-Fi conflicts for the page's life.

import { hasNativeHost } from '../platform/host';
import { prefs } from '../platform/prefs';
import { session as sessionStore } from '../platform/session';
import { creerListeConflits, type ListeConflits } from './collabConflicts';
import { detecterCollaborateur, environnementPage, type DetectionCollaborateur } from './collabDetect';
import { libelleCetAppareil } from './collabDevice';
import { deriveurParallele, type Deriveur } from './collabHash';
import { creerClientWifi, type ClientWifi } from './collabHttp';
import { SessionCollaborateur, type ConflitWifi } from './collabSession';

export interface ModeCollaborateur {
  detection: DetectionCollaborateur;
  client: ClientWifi;
  session: SessionCollaborateur;
  conflits: ListeConflits<ConflitWifi>;
  deriver: Deriveur;
  libelleAppareil: string;
}

export function creerModeCollaborateur(detection: DetectionCollaborateur, client: ClientWifi): ModeCollaborateur {
  const conflits = creerListeConflits<ConflitWifi>();
  const session = new SessionCollaborateur({ client, prefs, jetons: sessionStore, ajouterConflits: (c) => conflits.ajouter(c) });
  return { detection, client, session, conflits, deriver: deriveurParallele(), libelleAppareil: libelleCetAppareil() };
}

/** Collaborator mode when this page was served by a master device, else null (the owner's application). */
export async function detecterModePage(): Promise<ModeCollaborateur | null> {
  const client = creerClientWifi({ jetons: sessionStore });
  const detection = await detecterCollaborateur(environnementPage(hasNativeHost(), () => client.info()));
  return detection.estSecondaire ? creerModeCollaborateur(detection, client) : null;
}
