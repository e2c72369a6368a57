// A collaborator's session signed in against a fake master, for the session's tests.
import { expect } from 'vitest';
import { PERIODE_RAFRAICHISSEMENT_MS, SessionCollaborateur, type ConflitWifi } from './session';
import { MaitreFactice, storeMemoire } from './testUtil';

export const T = 'ventes_piscicoles';

/** A signed-in session against a fake master; `tic()` fires the regular refresh. */
export async function signedIn(o: { maitre?: MaitreFactice; prefs?: ReturnType<typeof storeMemoire> } = {}) {
  const maitre = o.maitre ?? new MaitreFactice();
  const prefs = o.prefs ?? storeMemoire();
  const jetons = storeMemoire();
  const conflits: ConflitWifi[] = [];
  const minuteurs: (() => void)[] = [];
  let n = 0;
  const s = new SessionCollaborateur({
    client: maitre,
    prefs,
    jetons,
    addConflicts: (c) => conflits.push(...c),
    uuid: () => `op-${++n}`,
    maintenant: () => '2026-03-01T08:00:00.000Z',
    repeter: (fn, ms) => {
      expect(ms).toBe(PERIODE_RAFRAICHISSEMENT_MS);
      minuteurs.push(fn);
      return () => minuteurs.splice(minuteurs.indexOf(fn), 1);
    },
  });
  await s.ouvrirSession({ token: 'jeton', compte: maitre.compte, structure: maitre.structure, revision: 1 });
  const tic = async () => {
    for (const fn of [...minuteurs]) fn();
    await s.synchroniser();
  };
  return { s, maitre, prefs, jetons, conflits, minuteurs, tic };
}

export const fiche = (id: string, extra: Record<string, unknown> = {}) => ({ id, numero_bon: id, ...extra });
export const writeRecordSheet = (s: SessionCollaborateur, id: string, extra: Record<string, unknown> = {}, base_version?: number) =>
  s.ecrire({ type: 'upsert', table: T, record: fiche(id, extra), ...(base_version !== undefined ? { base_version } : {}) });
export const ids = (l: readonly { record?: Record<string, unknown>; op?: { record?: Record<string, unknown> } }[]) =>
  l.map((x) => (x.record ?? x.op?.record)?.id);
