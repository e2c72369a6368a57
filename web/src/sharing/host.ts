// The owner's calls to the native Wi-Fi server, each with its answer parsed
// and its stand-in when no native host runs the page.

import { hasNativeHost, invokeNative } from '../platform/host';

/** One collaborator session as the server reports it. */
export interface SessionWifi {
  token: string;
  compte_id: string;
  identifiant: string;
  nom_complet: string;
  role: string;
  device_label: string;
  cree_le_ms: number;
  derniere_activite_ms: number;
  expire_le_ms: number;
  revoquee: boolean;
}

/** The server's status. */
export interface StatutServeur {
  actif: boolean;
  ip: string;
  port: number;
  url_base: string;
  sessions: SessionWifi[];
  revision: number;
}

/** One collaborator write handed over by the pull. */
export interface MutationWifi {
  op_uuid?: unknown;
  type?: unknown;
  table?: unknown;
  record?: unknown;
  id?: unknown;
  utilisateur?: unknown;
}

/** What a pull hands over (once: the server does not repeat it). */
export interface RapportTirage {
  mutations: MutationWifi[];
  comptes_maj: unknown[] | null;
  invitations_maj: unknown[] | null;
  sessions: SessionWifi[];
  revision: number;
  /** Sign-ins refused over the last hour, per identifiant (the team screen shows them). */
  refus: Record<string, number>;
}

export const PORT_WIFI = 47820;

/** The status before any answer and after a stop. */
export function statutParDefaut(): StatutServeur {
  return { actif: false, ip: '127.0.0.1', port: PORT_WIFI, url_base: '', sessions: [], revision: 0 };
}

const objet = (v: unknown): Record<string, unknown> => (v && typeof v === 'object' && !Array.isArray(v) ? (v as Record<string, unknown>) : {});
const texte = (v: unknown, d = ''): string => (typeof v === 'string' ? v : d);
const nombre = (v: unknown, d = 0): number => (typeof v === 'number' && Number.isFinite(v) ? v : d);

function sessions(v: unknown): SessionWifi[] {
  if (!Array.isArray(v)) return [];
  return v.map((x) => {
    const s = objet(x);
    return {
      token: texte(s.token),
      compte_id: texte(s.compte_id),
      identifiant: texte(s.identifiant),
      nom_complet: texte(s.nom_complet),
      role: texte(s.role),
      device_label: texte(s.device_label),
      cree_le_ms: nombre(s.cree_le_ms),
      derniere_activite_ms: nombre(s.derniere_activite_ms),
      expire_le_ms: nombre(s.expire_le_ms),
      revoquee: s.revoquee === true,
    };
  });
}

/** A status from the server's JSON text; anything unreadable falls back field by field to the default. */
export function readStatus(json: unknown): StatutServeur {
  const d = statutParDefaut();
  let v: unknown = json;
  if (typeof json === 'string') v = JSON.parse(json);
  const s = objet(v);
  return {
    actif: s.actif === true,
    ip: texte(s.ip, d.ip),
    port: nombre(s.port, d.port),
    url_base: texte(s.url_base),
    sessions: sessions(s.sessions),
    revision: nombre(s.revision),
  };
}

/** A pull report from the server's JSON text. */
export function readReport(json: unknown): RapportTirage {
  const s = objet(typeof json === 'string' ? JSON.parse(json) : json);
  return {
    mutations: Array.isArray(s.mutations) ? (s.mutations.filter((m) => m && typeof m === 'object') as MutationWifi[]) : [],
    comptes_maj: Array.isArray(s.comptes_maj) ? s.comptes_maj : null,
    invitations_maj: Array.isArray(s.invitations_maj) ? s.invitations_maj : null,
    sessions: sessions(s.sessions),
    revision: nombre(s.revision),
    refus: refus(s.refus),
  };
}

function refus(v: unknown): Record<string, number> {
  const out: Record<string, number> = {};
  for (const [k, n] of Object.entries(objet(v))) if (typeof n === 'number' && Number.isFinite(n) && n > 0) out[k] = n;
  return out;
}

/** The page's own origin, the base address of a preview without native host. */
function originePage(): string {
  const o = typeof window === 'undefined' ? '' : window.location.origin;
  return o && o !== 'null' ? o : '';
}

/** Starts the server with a snapshot. Rejects with the host's text. */
export async function startServer(snapshotJson: string): Promise<StatutServeur> {
  if (!hasNativeHost()) return { ...statutParDefaut(), url_base: originePage() };
  return readStatus(await invokeNative('demarrer_serveur_wifi', { port: PORT_WIFI, snapshotJson }));
}

/** Stops the server. Rejects with the host's text. */
export async function stopServer(): Promise<{ ok: true }> {
  if (hasNativeHost()) await invokeNative('arreter_serveur_wifi', {});
  return { ok: true };
}

/** The server's status; the default on any failure. */
export async function etatServeur(): Promise<StatutServeur> {
  if (!hasNativeHost()) return statutParDefaut();
  try {
    return readStatus(await invokeNative('etat_serveur_wifi', {}));
  } catch {
    return statutParDefaut();
  }
}

/** Pushes a snapshot. Rejects with the host's text. */
export async function pushSnapshot(snapshotJson: string): Promise<{ ok: boolean; revision: number }> {
  if (!hasNativeHost()) return { ok: false, revision: 0 };
  const r = objet(JSON.parse(String(await invokeNative('maj_snapshot_wifi', { snapshotJson }))));
  return { ok: r.ok === true, revision: nombre(r.revision) };
}

/** Takes the server's queue. Rejects with the host's text. */
export async function pullMutations(): Promise<RapportTirage> {
  if (!hasNativeHost()) return { mutations: [], comptes_maj: null, invitations_maj: null, sessions: [], revision: 0, refus: {} };
  return readReport(await invokeNative('tirer_mutations_wifi', {}));
}

/** Revokes one session. Rejects with the host's text. */
export async function revoquerSession(token: string): Promise<{ ok: true }> {
  if (hasNativeHost()) await invokeNative('revoquer_session_wifi', { token });
  return { ok: true };
}
