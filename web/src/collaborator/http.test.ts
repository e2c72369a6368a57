// @vitest-environment node
import { describe, expect, it, vi } from 'vitest';
import { createTextStore } from '../platform/textStore';
import { CLE_JETON_WIFI, createWifiClient, type OperationWifi } from './http';

function memoire(): Storage {
  const m = new Map<string, string>();
  return {
    get length() {
      return m.size;
    },
    clear: () => m.clear(),
    getItem: (k) => m.get(k) ?? null,
    key: (i) => [...m.keys()][i] ?? null,
    removeItem: (k) => void m.delete(k),
    setItem: (k, v) => void m.set(k, String(v)),
  };
}

type Reponse = { statut: number; corps: string; type?: string } | 'reseau' | 'jamais';

/** A client over a fake fetch that answers from `reponses` in turn and records every request. */
function client(...reponses: Reponse[]) {
  const zone = memoire();
  const jetons = createTextStore(() => zone);
  const zonePrefs = memoire();
  const appareils = createTextStore(() => zonePrefs);
  const appels: { url: string; init: RequestInit }[] = [];
  const fetch = vi.fn(async (url: string | URL | Request, init?: RequestInit) => {
    appels.push({ url: String(url), init: init ?? {} });
    const r = reponses.shift() ?? 'reseau';
    if (r === 'reseau') throw new TypeError('Failed to fetch');
    if (r === 'jamais') {
      return new Promise<Response>((_, rejeter) => init?.signal?.addEventListener('abort', () => rejeter(new DOMException('aborted', 'AbortError'))));
    }
    return new Response(r.corps, { status: r.statut, headers: { 'content-type': r.type ?? 'application/json; charset=utf-8' } });
  });
  const c = createWifiClient({ fetch: fetch as typeof globalThis.fetch, jetons, appareils, delaiCourtMs: 50, delaiEnvoiMs: 50, delaiLectureMs: 50 });
  return { c, jetons, appareils, appels };
}

const json = (statut: number, corps: unknown): Reponse => ({ statut, corps: JSON.stringify(corps) });
const OP: OperationWifi = { op_uuid: 'op-1', type: 'upsert', table: 'ventes_piscicoles', record: { id: 'r1' }, base_version: 2, cree_le: '2026-01-01T00:00:00.000Z' };

describe('send (POST /api/wifi/mutate)', () => {
  it.each<[string, Reponse, Record<string, unknown>]>([
    ['success: the JSON as is', json(200, { ok: true, record: { id: 'r1', version_enregistrement: 3 }, revision: 9 }), { ok: true, record: { id: 'r1', version_enregistrement: 3 }, revision: 9 }],
    ['idempotent replay', json(200, { ok: true, idempotent: true, revision: 9 }), { ok: true, idempotent: true, revision: 9 }],
    ['401 with its message', json(401, { ok: false, erreur: 'Session révoquée par le Propriétaire.' }), { ok: false, revoque: true, erreur: 'Session révoquée par le Propriétaire.' }],
    ['401 without a message', json(401, {}), { ok: false, revoque: true, erreur: 'Session révoquée ou expirée.' }],
    ['403 with its message', json(403, { ok: false, erreur: 'Rôle Lecteur : accès strictement en lecture seule.' }), { ok: false, erreur: 'Rôle Lecteur : accès strictement en lecture seule.' }],
    ['403 without a message', json(403, { ok: false }), { ok: false, erreur: 'Action refusée pour votre rôle.' }],
    ['409 with the current record', json(409, { ok: false, conflit: true, erreur: 'Conflit de version : cette fiche a été modifiée ailleurs.', current: { id: 'r1', version_enregistrement: 5 }, revision: 4 }), { ok: false, conflit: true, current: { id: 'r1', version_enregistrement: 5 }, revision: 4, erreur: 'Conflit de version : cette fiche a été modifiée ailleurs.' }],
    ['409 without a message', json(409, { current: { id: 'r1' } }), { ok: false, conflit: true, current: { id: 'r1' }, revision: undefined, erreur: 'Conflit de version.' }],
    ['400 refusal: its JSON', json(400, { ok: false, erreur: 'Enregistrement manquant.' }), { ok: false, erreur: 'Enregistrement manquant.' }],
    ['network failure', 'reseau', { ok: false, horsLigne: true, erreur: 'Hors ligne : opération mise en attente de synchronisation.' }],
    ['time-out (the master may have received it)', 'jamais', { ok: false, horsLigne: true, erreur: 'Hors ligne : opération mise en attente de synchronisation.' }],
    ['an answer that is not JSON (captive portal)', { statut: 200, corps: '<html>Wi-Fi</html>', type: 'text/html' }, { ok: false, horsLigne: true, erreur: 'Hors ligne : opération mise en attente de synchronisation.' }],
    ['server failure keeps the write for later', json(500, { ok: false, erreur: 'interne' }), { ok: false, horsLigne: true, erreur: 'Hors ligne : opération mise en attente de synchronisation.' }],
    [
      "a master whose queue is full keeps the write for later",
      json(503, { ok: false, erreur: "L'appareil maître doit d'abord synchroniser : ouvrez VELDRA Ondivo sur l'appareil maître, puis réessayez." }),
      { ok: false, horsLigne: true, erreur: 'Hors ligne : opération mise en attente de synchronisation.' },
    ],
    ['too many requests keeps the write for later', json(429, { ok: false, erreur: 'Trop de tentatives.' }), { ok: false, horsLigne: true, erreur: 'Hors ligne : opération mise en attente de synchronisation.' }],
    ['a master taking in too much at once keeps the write for later', json(413, { ok: false, erreur: "L'appareil maître reçoit trop de données à la fois. Réessayez dans un instant." }), { ok: false, horsLigne: true, erreur: 'Hors ligne : opération mise en attente de synchronisation.' }],
  ])('%s', async (_cas, reponse, attendu) => {
    const { c } = client(reponse);
    expect(await c.envoyer('jeton', OP)).toEqual(attendu);
  });

  it('sends the operation with the bearer token and force false unless asked', async () => {
    const { c, appels } = client(json(200, { ok: true }), json(200, { ok: true }));
    await c.envoyer('abc', OP);
    await c.envoyer('abc', OP, true);
    expect(appels.map((a) => [a.url, a.init.method, JSON.parse(String(a.init.body)).force])).toEqual([
      ['/api/wifi/mutate', 'POST', false],
      ['/api/wifi/mutate', 'POST', true],
    ]);
    const h = appels[0].init.headers as Record<string, string>;
    expect(h.Authorization).toBe('Bearer abc');
    expect(JSON.parse(String(appels[0].init.body))).toEqual({ ...OP, force: false });
  });
});

describe('fetch (GET /api/wifi/snapshot)', () => {
  it.each<[string, Reponse, Record<string, unknown>]>([
    ['success', json(200, { ok: true, revision: 3, tables: {} }), { ok: true, revision: 3, tables: {} }],
    ['401', json(401, { ok: false, erreur: "Session expirée après 5 minutes d'inactivité." }), { ok: false, revoque: true, erreur: "Session expirée après 5 minutes d'inactivité." }],
    ['403 without a message', json(403, {}), { ok: false, revoque: true, erreur: 'Session expirée ou révoquée par le Propriétaire.' }],
    ['network failure', 'reseau', { ok: false, reseau: true, erreur: 'Réseau Wi-Fi temporairement inaccessible.' }],
    ['time-out', 'jamais', { ok: false, reseau: true, erreur: 'Réseau Wi-Fi temporairement inaccessible.' }],
    ['HTML instead of JSON', { statut: 200, corps: '<html/>', type: 'text/html' }, { ok: false, reseau: true, erreur: 'Réseau Wi-Fi temporairement inaccessible.' }],
  ])('%s', async (_cas, reponse, attendu) => {
    const { c, appels } = client(reponse);
    expect(await c.lire('t')).toEqual(attendu);
    expect(appels[0].init.cache).toBe('no-store');
    expect((appels[0].init.headers as Record<string, string>).Authorization).toBe('Bearer t');
  });
});

describe('unauthenticated routes', () => {
  it('info: not cached, asks for JSON, reports the content type', async () => {
    const { c, appels } = client({ statut: 200, corps: '<html/>', type: 'text/html' });
    expect(await c.info()).toEqual({ reseau: true, reussi: true, typeJson: false, corps: undefined });
    expect(appels[0].url).toBe('/api/wifi/info');
    expect(appels[0].init.cache).toBe('no-store');
    expect((appels[0].init.headers as Record<string, string>).Accept).toBe('application/json');
  });

  it('join sends the trimmed code and the device label', async () => {
    const { c, appels } = client(json(404, { ok: false, erreur: 'x' }));
    expect(await c.rejoindre(' 004207 ', 'iPhone / iPad')).toEqual({ reseau: true, statut: 404, corps: { ok: false, erreur: 'x' } });
    expect(JSON.parse(String(appels[0].init.body))).toEqual({ code: '004207', device_label: 'iPhone / iPad' });
  });

  it('salt asks for the trimmed, lower-cased identifiant, percent-encoded', async () => {
    const { c, appels } = client(json(200, { ok: true }));
    await c.sel('  Awa.K&x=1 ');
    expect(appels[0].url).toBe('/api/wifi/salt?identifiant=awa.k%26x%3D1');
  });

  it('login stores the token only on success', async () => {
    const { c, jetons } = client(json(401, { ok: false, erreur: 'Code PIN incorrect.' }), json(200, { ok: true, token: 'f'.repeat(64), compte: {} }));
    expect(await c.login({ identifiant: 'a' })).toMatchObject({ reseau: true, statut: 401 });
    expect(jetons.get(CLE_JETON_WIFI)).toBeNull();
    await c.login({ identifiant: 'a' });
    expect(jetons.get(CLE_JETON_WIFI)).toBe('f'.repeat(64));
  });

  it('login sends the device token of that identifiant and keeps the next one it is given', async () => {
    const { c, appareils, appels } = client(
      json(200, { ok: true, token: 'a'.repeat(64), compte: {}, jeton_appareil: 'd1' }),
      json(401, { ok: false, erreur: 'Code PIN incorrect.' }),
      json(200, { ok: true, token: 'b'.repeat(64), compte: {}, jeton_appareil: 'd2' }),
      json(200, { ok: true, token: 'c'.repeat(64), compte: {}, jeton_appareil: 'e1' }),
    );
    await c.login({ identifiant: 'awa', pin_hash_hex: 'p' });
    expect(JSON.parse(String(appels[0].init.body))).not.toHaveProperty('jeton_appareil');
    await c.login({ identifiant: 'awa', pin_hash_hex: 'x' });
    expect(JSON.parse(String(appels[1].init.body)).jeton_appareil).toBe('d1');
    await c.login({ identifiant: 'awa', pin_hash_hex: 'p' });
    expect(JSON.parse(String(appels[2].init.body)).jeton_appareil).toBe('d1');
    await c.login({ identifiant: 'gest', pin_hash_hex: 'p' });
    expect(JSON.parse(String(appels[3].init.body))).not.toHaveProperty('jeton_appareil');
    expect(appareils.getJson('veldra-wifi-device-tokens')).toEqual({ awa: 'd2', gest: 'e1' });
  });

  it('a network failure is reported, not thrown', async () => {
    const { c } = client('reseau');
    expect(await c.login({})).toEqual({ reseau: false });
  });

  it('logout forgets the token before asking, and ignores failures', async () => {
    const { c, jetons, appels } = client('reseau');
    jetons.set(CLE_JETON_WIFI, 'abc');
    await c.deconnexion('abc');
    expect(jetons.get(CLE_JETON_WIFI)).toBeNull();
    expect(appels[0].url).toBe('/api/wifi/logout');
    expect((appels[0].init.headers as Record<string, string>).Authorization).toBe('Bearer abc');
  });
});
