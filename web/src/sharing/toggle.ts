// Turning Wi-Fi sharing on and off from the team screen, and revoking one
// collaborator's device. Each returns the status to show and the message.

import { append } from '../core/journal';
import { errorText, hasNativeHost } from '../platform/host';
import type { EchangeWifi } from './exchange';
import { stopServer, startServer, revoquerSession, statutParDefaut, type SessionWifi, type StatutServeur } from './host';
import { buildSnapshot, type SourcesMemoire } from './snapshot';

export const MESSAGE_WIFI_SANS_HOTE =
  "Le serveur Wi-Fi local intégré s'exécute nativement sur l'application Windows (.exe) et Android (.apk). En aperçu navigateur, utilisez les paquets de synchronisation (.json) ou lancez l'application installée.";
export const MESSAGE_WIFI_ARRETE = 'Partage Wi-Fi local arrêté. Aucun appareil secondaire ne peut plus se connecter.';
export const PREFIXE_ECHEC_BASCULE = 'Impossible de basculer le serveur Wi-Fi local : ';

export function messageWifiActif(urlBase: string): string {
  return `Partage Wi-Fi local actif sur ${urlBase}. Vos collaborateurs peuvent scanner le QR Code ou ouvrir le lien d'invitation.`;
}

/** Result of the toggle: `statut` is the status to keep (the previous one when nothing changed). */
export interface ResultatBascule {
  ok: boolean;
  message: string;
  statut: StatutServeur;
}

/**
 * Stops a running server or starts a stopped one with a fresh snapshot,
 * journaling either. Without a native host nothing starts.
 */
export async function toggleSharing(
  statut: StatutServeur,
  utilisateur: string,
  memoire: SourcesMemoire,
  echange: Pick<EchangeWifi, 'noterPousse' | 'oublierPousse'>,
): Promise<ResultatBascule> {
  if (!hasNativeHost()) return { ok: false, message: MESSAGE_WIFI_SANS_HOTE, statut };
  const qui = utilisateur || 'proprietaire';
  let suivant = statut;
  try {
    if (statut.actif) {
      await stopServer();
      suivant = statutParDefaut();
      echange.oublierPousse();
      const j = await append(qui, 'ARRET_WIFI_LOCAL', 'serveur_lan', 'arrete');
      if (!j.ok) throw new Error(j.message);
      return { ok: true, message: MESSAGE_WIFI_ARRETE, statut: suivant };
    }
    const s = await buildSnapshot(memoire);
    suivant = await startServer(s.json);
    echange.noterPousse(s);
    const j = await append(qui, 'DEMARRAGE_WIFI_LOCAL', suivant.url_base, 'actif');
    if (!j.ok) throw new Error(j.message);
    return { ok: true, message: messageWifiActif(suivant.url_base), statut: suivant };
  } catch (e) {
    // the status follows what the server did, even when the journal failed afterwards
    return { ok: false, message: PREFIXE_ECHEC_BASCULE + errorText(e), statut: suivant };
  }
}

/** The target a device revocation names: "identifiant (device label)". */
export function cibleAppareil(s: Pick<SessionWifi, 'identifiant' | 'device_label'>): string {
  return `${s.identifiant} (${s.device_label})`;
}

/** Revokes one session, journals it and returns the status without its row. */
export async function revoquerAppareil(session: SessionWifi, statut: StatutServeur, utilisateur: string): Promise<ResultatBascule> {
  const cible = cibleAppareil(session);
  try {
    await revoquerSession(session.token);
  } catch (e) {
    return { ok: false, message: "Révocation de l'appareil impossible : " + errorText(e), statut };
  }
  const suivant = { ...statut, sessions: statut.sessions.filter((s) => s.token !== session.token) };
  await append(utilisateur || 'proprietaire', 'REVOCATION_APPAREIL_WIFI', cible, session.token.slice(0, 10));
  return { ok: true, message: `Appareil « ${cible} » déconnecté et révoqué immédiatement.`, statut: suivant };
}
