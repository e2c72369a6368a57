// The collaborator's HTTP client: relative requests to the master device's
// Wi-Fi server on the page's own origin. Every call resolves; network failures,
// time-outs and answers that are not JSON come back as results, never as throws.

import type { TextStore } from '../platform/textStore';

/** Session-store key of the collaborator's bearer token. */
export const CLE_JETON_WIFI = 'veldra-wifi-secondary-token';
/** Preference-store key of the device tokens, per identifiant: a device where the
 * account signed in before is not refused for strangers' failed attempts. */
export const CLE_JETONS_APPAREIL = 'veldra-wifi-device-tokens';

export const MSG_RESEAU_LECTURE = 'Réseau Wi-Fi temporairement inaccessible.';
export const MSG_LECTURE_REVOQUEE = 'Session expirée ou révoquée par le Propriétaire.';
export const MSG_ENVOI_REVOQUE = 'Session révoquée ou expirée.';
export const MSG_ENVOI_ROLE = 'Action refusée pour votre rôle.';
export const MSG_ENVOI_CONFLIT = 'Conflit de version.';
export const MSG_ENVOI_HORS_LIGNE = 'Hors ligne : opération mise en attente de synchronisation.';

/** A JSON object as received. */
export type Corps = Record<string, unknown>;

/** An operation as sent to /api/wifi/mutate (and as kept in the offline queue). */
export interface OperationWifi {
  op_uuid: string;
  type: 'upsert' | 'delete';
  table: string;
  record?: Corps;
  id?: string;
  base_version?: number;
  cree_le: string;
}

/** Raw answer of an unauthenticated route: the JSON body, or no answer at all. */
export type Reponse = { reseau: true; statut: number; corps: Corps } | { reseau: false };

/** Answer of GET /api/wifi/info, kept raw for mode detection. */
export type ReponseInfo = { reseau: false } | { reseau: true; reussi: boolean; typeJson: boolean; corps: unknown };

/** Answer of the snapshot route: the body, or a revocation / network flag with its message. */
export type ResultatLecture = Corps & { ok?: unknown; revoque?: boolean; reseau?: boolean; erreur?: unknown };

/** Answer of the mutate route: the body, or a revocation / conflict / offline flag with its message. */
export type ResultatEnvoi = Corps & {
  ok?: unknown;
  revoque?: boolean;
  conflit?: boolean;
  horsLigne?: boolean;
  current?: unknown;
  erreur?: unknown;
};

export interface OptionsClient {
  /** The page's fetch (injected by tests). */
  fetch?: typeof fetch;
  /** Where the token lives (the session store). */
  jetons: TextStore;
  /** Where the device tokens live across restarts (the preference store). */
  appareils?: TextStore;
  /** Time-outs; a request that runs longer counts as a network failure. */
  delaiCourtMs?: number;
  delaiEnvoiMs?: number;
  delaiLectureMs?: number;
}

export interface ClientWifi {
  info(): Promise<ReponseInfo>;
  rejoindre(code: string, deviceLabel: string): Promise<Reponse>;
  sel(identifiant: string): Promise<Reponse>;
  login(corps: Corps): Promise<Reponse>;
  lire(jeton: string): Promise<ResultatLecture>;
  envoyer(jeton: string, op: OperationWifi, force?: boolean): Promise<ResultatEnvoi>;
  deconnexion(jeton: string): Promise<void>;
}

const estObjet = (v: unknown): v is Corps => !!v && typeof v === 'object' && !Array.isArray(v);
const texte = (v: unknown): string => (typeof v === 'string' ? v : '');

interface Brute {
  statut: number;
  reussi: boolean;
  type: string;
  /** The parsed body; undefined when it is not JSON. */
  json: unknown;
}

export function createWifiClient(o: OptionsClient): ClientWifi {
  const fetcher = o.fetch ?? ((...a: Parameters<typeof fetch>) => globalThis.fetch(...a));
  const court = o.delaiCourtMs ?? 15_000;
  const envoi = o.delaiEnvoiMs ?? 10_000;
  const lecture = o.delaiLectureMs ?? 45_000;

  // One request; null on network failure or time-out.
  async function requete(chemin: string, init: RequestInit, delaiMs: number): Promise<Brute | null> {
    const abandon = new AbortController();
    const minuteur = setTimeout(() => abandon.abort(), delaiMs);
    try {
      const r = await fetcher(chemin, { ...init, signal: abandon.signal });
      const corps = await r.text();
      let json: unknown;
      try {
        json = JSON.parse(corps);
      } catch {
        json = undefined;
      }
      return { statut: r.status, reussi: r.ok, type: r.headers.get('content-type') ?? '', json };
    } catch {
      return null;
    } finally {
      clearTimeout(minuteur);
    }
  }

  const enTetesJson = { Accept: 'application/json', 'Content-Type': 'application/json' };
  const porteur = (jeton: string) => ({ Accept: 'application/json', Authorization: `Bearer ${jeton}` });

  async function poster(chemin: string, corps: unknown, delaiMs: number, jeton?: string): Promise<Brute | null> {
    const headers = jeton ? { ...porteur(jeton), 'Content-Type': 'application/json' } : enTetesJson;
    return requete(chemin, { method: 'POST', headers, body: JSON.stringify(corps), cache: 'no-store' }, delaiMs);
  }

  const enReponse = (b: Brute | null): Reponse =>
    b ? { reseau: true, statut: b.statut, corps: estObjet(b.json) ? b.json : {} } : { reseau: false };

  return {
    async info() {
      const b = await requete('/api/wifi/info', { method: 'GET', headers: { Accept: 'application/json' }, cache: 'no-store' }, court);
      if (!b) return { reseau: false };
      return { reseau: true, reussi: b.reussi, typeJson: b.type.toLowerCase().includes('application/json'), corps: b.json };
    },

    async rejoindre(code, deviceLabel) {
      return enReponse(await poster('/api/wifi/rejoindre', { code: code.trim(), device_label: deviceLabel }, court));
    },

    async sel(identifiant) {
      const q = encodeURIComponent(identifiant.trim().toLowerCase());
      return enReponse(
        await requete(`/api/wifi/salt?identifiant=${q}`, { method: 'GET', headers: { Accept: 'application/json' }, cache: 'no-store' }, court),
      );
    },

    async login(corps) {
      const identifiant = texte(corps.identifiant);
      const lus = o.appareils?.getJson(CLE_JETONS_APPAREIL);
      const appareils: Corps = estObjet(lus) ? lus : {};
      const jetonAppareil = texte(appareils[identifiant]);
      const r = enReponse(await poster('/api/wifi/login', jetonAppareil ? { ...corps, jeton_appareil: jetonAppareil } : corps, court));
      if (r.reseau && r.corps.ok && typeof r.corps.token === 'string' && r.corps.token) o.jetons.set(CLE_JETON_WIFI, r.corps.token);
      // Each sign-in hands out the next device token; the one sent is used up.
      if (r.reseau && r.corps.ok && identifiant && texte(r.corps.jeton_appareil)) {
        o.appareils?.setJson(CLE_JETONS_APPAREIL, { ...appareils, [identifiant]: texte(r.corps.jeton_appareil) });
      }
      return r;
    },

    async lire(jeton) {
      const b = await requete('/api/wifi/snapshot', { method: 'GET', headers: porteur(jeton), cache: 'no-store' }, lecture);
      if (!b) return { ok: false, reseau: true, erreur: MSG_RESEAU_LECTURE };
      const corps = estObjet(b.json) ? b.json : undefined;
      if (b.statut === 401 || b.statut === 403) return { ok: false, revoque: true, erreur: texte(corps?.erreur) || MSG_LECTURE_REVOQUEE };
      // A page that is not our JSON (a captive portal, a proxy) is no answer from the master.
      if (!corps) return { ok: false, reseau: true, erreur: MSG_RESEAU_LECTURE };
      return corps;
    },

    async envoyer(jeton, op, force = false) {
      const b = await poster('/api/wifi/mutate', { ...op, force }, envoi, jeton);
      const corps = b && estObjet(b.json) ? b.json : undefined;
      // Server trouble (5xx), a "try later" (429) or a full body budget (413: the master is
      // taking in too much at once) is no verdict on the write: keep it for replay.
      if (!b || !corps || b.statut >= 500 || b.statut === 429 || b.statut === 413) return { ok: false, horsLigne: true, erreur: MSG_ENVOI_HORS_LIGNE };
      const erreur = texte(corps.erreur);
      if (b.statut === 401) return { ok: false, revoque: true, erreur: erreur || MSG_ENVOI_REVOQUE };
      if (b.statut === 403) return { ok: false, erreur: erreur || MSG_ENVOI_ROLE };
      if (b.statut === 409) return { ok: false, conflit: true, current: corps.current, revision: corps.revision, erreur: erreur || MSG_ENVOI_CONFLIT };
      return corps;
    },

    async deconnexion(jeton) {
      o.jetons.remove(CLE_JETON_WIFI);
      if (!jeton) return;
      await poster('/api/wifi/logout', {}, court, jeton);
    },
  };
}
