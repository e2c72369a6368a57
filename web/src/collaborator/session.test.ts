// @vitest-environment node
import { describe, expect, it, vi } from 'vitest';
import { CLE_JETON_WIFI } from './http';
import { CLE_FILE_WIFI, readQueue } from './queue';
import {
  MSG_FILE_INDISPONIBLE,
  MSG_HORS_LIGNE_ECRITURE,
  PERIODE_RAFRAICHISSEMENT_MS,
  SessionCollaborateur,
  type ConflitWifi,
} from './session';
import { MaitreFactice, storeMemoire } from './testUtil';

const T = 'ventes_piscicoles';

/** A signed-in session against a fake master; `tic()` fires the regular refresh. */
async function monter(o: { maitre?: MaitreFactice; prefs?: ReturnType<typeof storeMemoire> } = {}) {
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

const fiche = (id: string, extra: Record<string, unknown> = {}) => ({ id, numero_bon: id, ...extra });
const writeRecordSheet = (s: SessionCollaborateur, id: string, extra: Record<string, unknown> = {}, base_version?: number) =>
  s.ecrire({ type: 'upsert', table: T, record: fiche(id, extra), ...(base_version !== undefined ? { base_version } : {}) });
const ids = (l: readonly { record?: Record<string, unknown>; op?: { record?: Record<string, unknown> } }[]) =>
  l.map((x) => (x.record ?? x.op?.record)?.id);

describe('sign-in and refresh', () => {
  it('takes account, identity merged over the defaults, and the five tables', async () => {
    const maitre = new MaitreFactice();
    maitre.tables[T] = [fiche('a'), fiche('b')];
    const { s, jetons } = await monter({ maitre });
    const e = s.etat();
    expect(e.compte).toMatchObject({ identifiant: 'awa' });
    expect(e.structure).toMatchObject({ nomOrganisme: 'Ferme Kaba', villeSignature: 'Brazzaville' });
    expect(Object.keys(e.tables!).sort()).toEqual(['caisse_piscicole', 'clients_partenaires', 'etangs_bassins', 'stocks_piscicoles', T].sort());
    expect(e.tables![T].map((r) => r.id)).toEqual(['a', 'b']);
    expect(jetons.get(CLE_JETON_WIFI)).toBe('jeton');
  });

  it('an unreachable master only turns the flag off', async () => {
    const { s, maitre } = await monter();
    maitre.horsLigne = true;
    const avant = s.etat().tables;
    await s.rafraichir();
    expect(s.etat().enLigne).toBe(false);
    expect(s.etat().tables).toBe(avant);
    maitre.horsLigne = false;
    await s.rafraichir();
    expect(s.etat().enLigne).toBe(true);
  });

  it('replays the queue on every fresh snapshot', async () => {
    const maitre = new MaitreFactice();
    maitre.tables[T] = [fiche('a', { prix: 1 }), fiche('b')];
    const { s } = await monter({ maitre });
    maitre.horsLigne = true;
    await writeRecordSheet(s, 'a', { prix: 2 });
    await s.ecrire({ type: 'delete', table: T, id: 'b' });
    await writeRecordSheet(s, 'n');
    maitre.horsLigne = false;
    maitre.tables[T].push(fiche('c'));
    // a refresh alone (no replay) shows the master's records with the queue on top
    await s.rafraichir();
    expect(s.etat().tables![T]).toEqual([fiche('n'), fiche('a', { prix: 2 }), fiche('c')]);
  });

  it('start-up resumes a valid token, and drops a refused one with its message', async () => {
    const maitre = new MaitreFactice();
    const jetons = storeMemoire();
    const prefs = storeMemoire();
    jetons.set(CLE_JETON_WIFI, 'jeton');
    const s = new SessionCollaborateur({ client: maitre, prefs, jetons, addConflicts: () => {}, repeter: () => () => {} });
    await s.demarrer();
    expect(s.etat().compte).toMatchObject({ identifiant: 'awa' });

    maitre.revoque = 'Session révoquée par le Propriétaire.';
    const s2 = new SessionCollaborateur({ client: maitre, prefs, jetons, addConflicts: () => {}, repeter: () => () => {} });
    await s2.demarrer();
    expect(s2.etat().compte).toBeNull();
    expect(s2.etat().messageRejoindre).toBe('Session révoquée par le Propriétaire.');
    expect(jetons.get(CLE_JETON_WIFI)).toBeNull();
  });
});

describe('writes', () => {
  it('online: the master stores it, the copy shows the stored record at once', async () => {
    const { s, maitre } = await monter();
    const r = await writeRecordSheet(s, 'a', { prix: 1500 });
    expect(r).toMatchObject({ ok: true, record: { id: 'a', version_enregistrement: 1, op_uuid: 'op-1' } });
    expect(maitre.appliquees).toHaveLength(1);
    expect(s.etat().tables![T][0]).toMatchObject({ id: 'a', version_enregistrement: 1 });
    expect(s.etat().enAttente).toEqual([]);
  });

  it("keeps the record's own op_uuid", async () => {
    const { s, maitre } = await monter();
    await writeRecordSheet(s, 'a', { op_uuid: 'mien' });
    expect(maitre.envois[0].op.op_uuid).toBe('mien');
  });

  it.each([
    ['no token', 'sortie', { ok: false, message: 'Session Wi-Fi non active.' }],
    ['role refusal', 'Rôle Lecteur : accès strictement en lecture seule.', { ok: false, message: 'Rôle Lecteur : accès strictement en lecture seule.' }],
  ])('%s', async (_cas, cas, attendu) => {
    const { s, maitre, prefs } = await monter();
    if (cas === 'sortie') await s.deconnecter();
    else vi.spyOn(maitre, 'envoyer').mockResolvedValueOnce({ ok: false, erreur: cas });
    expect(await writeRecordSheet(s, 'a')).toEqual(attendu);
    expect(readQueue(prefs)).toEqual([]);
  });

  it('a time-out after the master received it is queued, then replayed once with the same op_uuid', async () => {
    const { s, maitre, prefs, tic } = await monter();
    maitre.pannes = ['apres-reception'];
    const r = await writeRecordSheet(s, 'a');
    expect(r).toEqual({ ok: true, horsLigne: true, record: fiche('a'), message: MSG_HORS_LIGNE_ECRITURE });
    expect(readQueue(prefs).map((o) => o.op_uuid)).toEqual(['op-1']);
    expect(s.etat().enLigne).toBe(false);
    await tic();
    expect(maitre.envois.map((e) => e.op.op_uuid)).toEqual(['op-1', 'op-1']);
    expect(maitre.appliquees).toHaveLength(1);
    expect(readQueue(prefs)).toEqual([]);
    expect(s.etat().enLigne).toBe(true);
  });

  it('five writes offline; the network fails again on the third replayed one; then all arrive once, in order', async () => {
    const { s, maitre, prefs, tic } = await monter();
    maitre.horsLigne = true;
    for (const id of ['w1', 'w2', 'w3', 'w4', 'w5']) expect((await writeRecordSheet(s, id)).horsLigne).toBe(true);
    expect(s.etat().enAttente.map((o) => o.record?.id)).toEqual(['w1', 'w2', 'w3', 'w4', 'w5']);
    expect(s.etat().tables![T].map((r) => r.id)).toEqual(['w5', 'w4', 'w3', 'w2', 'w1']);

    maitre.horsLigne = false;
    maitre.pannes = [null, null, 'hors-ligne'];
    await s.rejouer();
    expect(readQueue(prefs).map((o) => o.record?.id)).toEqual(['w3', 'w4', 'w5']);
    expect(s.etat().enAttente.map((o) => o.record?.id)).toEqual(['w3', 'w4', 'w5']);
    expect(s.etat().enLigne).toBe(false);

    await tic();
    expect(ids(maitre.appliquees)).toEqual(['w1', 'w2', 'w3', 'w4', 'w5']);
    expect(readQueue(prefs)).toEqual([]);
  });

  it('a new write waits behind the queue: replayed first, or queued behind it while offline', async () => {
    const { s, maitre, prefs } = await monter();
    maitre.horsLigne = true;
    await writeRecordSheet(s, 'w1');
    await writeRecordSheet(s, 'w2');
    maitre.horsLigne = false;
    maitre.pannes = [null, 'hors-ligne'];
    // w1 goes, w2 fails: w3 must not overtake w2
    expect((await writeRecordSheet(s, 'w3')).horsLigne).toBe(true);
    expect(readQueue(prefs).map((o) => o.record?.id)).toEqual(['w2', 'w3']);
    expect((await writeRecordSheet(s, 'w4')).ok).toBe(true);
    expect(ids(maitre.appliquees)).toEqual(['w1', 'w2', 'w3', 'w4']);
    expect(readQueue(prefs)).toEqual([]);
  });

  it('a write is in the stored queue while it travels, so a closed tab loses nothing', async () => {
    const { s, maitre, prefs } = await monter();
    let lacher!: () => void;
    maitre.retenue = new Promise((r) => (lacher = r));
    const p = writeRecordSheet(s, 'a');
    await vi.waitFor(() => expect(maitre.envois).toHaveLength(1));
    expect(readQueue(prefs).map((o) => o.op_uuid)).toEqual(['op-1']);
    // the counter does not count what is on its way
    expect(s.etat().enAttente).toEqual([]);
    // "reload": a new page over the same preference store finds the write
    const injoignable = new MaitreFactice();
    injoignable.horsLigne = true;
    const apres = await monter({ maitre: injoignable, prefs });
    expect(apres.s.etat().enAttente.map((o) => o.op_uuid)).toEqual(['op-1']);
    lacher();
    await p;
  });

  it('the queue survives a reload; a corrupted value counts as empty', async () => {
    const { s, maitre, prefs } = await monter();
    maitre.horsLigne = true;
    await writeRecordSheet(s, 'a');
    const relu = await monter({ maitre, prefs });
    expect(relu.s.etat().enAttente.map((o) => o.record?.id)).toEqual(['a']);
    prefs.brut.set(CLE_FILE_WIFI, '[{"op_uuid": "a", "type": ');
    const casse = await monter({ prefs });
    expect(casse.s.etat().enAttente).toEqual([]);
    expect((await writeRecordSheet(casse.s, 'b')).ok).toBe(true);
  });

  it('offline with a store that refuses the queue: reported as not saved', async () => {
    const { s, maitre, prefs } = await monter();
    maitre.horsLigne = true;
    prefs.casser();
    expect(await writeRecordSheet(s, 'a')).toEqual({ ok: false, message: MSG_FILE_INDISPONIBLE });
    expect(s.etat().tables![T]).toEqual([]);
  });

  it('deletes travel like upserts', async () => {
    const maitre = new MaitreFactice();
    maitre.tables[T] = [fiche('a'), fiche('b')];
    const { s } = await monter({ maitre });
    expect((await s.ecrire({ type: 'delete', table: T, id: 'a' })).ok).toBe(true);
    expect(maitre.tables[T].map((r) => r.id)).toEqual(['b']);
    expect(s.etat().tables![T].map((r) => r.id)).toEqual(['b']);
  });
});

describe('overlapping refreshes, writes and replays', () => {
  it('never send a queued operation twice nor out of order', async () => {
    const { s, maitre, prefs, tic } = await monter();
    maitre.horsLigne = true;
    for (const id of ['w1', 'w2', 'w3']) await writeRecordSheet(s, id);
    maitre.horsLigne = false;
    const deja = maitre.envois.length;
    await Promise.all([tic(), s.rejouer(), writeRecordSheet(s, 'w4'), s.rafraichir(), tic(), s.synchroniser(), writeRecordSheet(s, 'w5'), s.rejouer()]);
    expect(maitre.envois.slice(deja).map((e) => e.op.record?.id)).toEqual(['w1', 'w2', 'w3', 'w4', 'w5']);
    expect(ids(maitre.appliquees)).toEqual(['w1', 'w2', 'w3', 'w4', 'w5']);
    expect(readQueue(prefs)).toEqual([]);
  });

  it('overlapping refreshes share one read and one read after it', async () => {
    const { s, maitre } = await monter();
    const avant = maitre.lectures;
    await Promise.all([s.rafraichir(), s.rafraichir(), s.rafraichir(), s.rafraichir()]);
    expect(maitre.lectures - avant).toBe(2);
  });

  it('a snapshot read while a write landed is read again, so the copy never loses the write', async () => {
    const { s, maitre } = await monter();
    let lacher!: () => void;
    const read = maitre.lire.bind(maitre);
    // the first read is taken before the write and delivered after it
    const spy = vi.spyOn(maitre, 'lire').mockImplementationOnce(async () => {
      const r = await read();
      await new Promise<void>((res) => (lacher = res));
      return r;
    });
    const lecture = s.rafraichir();
    await vi.waitFor(() => expect(lacher).toBeTypeOf('function'));
    await writeRecordSheet(s, 'a');
    lacher();
    await lecture;
    expect(s.etat().tables![T].map((r) => r.id)).toEqual(['a']);
    expect(spy.mock.calls.length).toBeGreaterThanOrEqual(2);
  });
});

describe('revocation and logout', () => {
  it.each([
    ['refresh', (s: SessionCollaborateur) => s.rafraichir()],
    ['replay', (s: SessionCollaborateur) => s.rejouer()],
    ['regular tick', (_s: SessionCollaborateur, tic: () => Promise<void>) => tic()],
  ])('revoked at the next %s: back to the join screen with the master\'s words, queue kept', async (_cas, faire) => {
    const { s, maitre, prefs, jetons, minuteurs, tic } = await monter();
    maitre.horsLigne = true;
    await writeRecordSheet(s, 'a');
    maitre.horsLigne = false;
    maitre.revoque = 'Session révoquée par le Propriétaire.';
    await faire(s, tic);
    expect(s.etat()).toMatchObject({ jeton: null, compte: null, tables: null, messageRejoindre: 'Session révoquée par le Propriétaire.' });
    expect(jetons.get(CLE_JETON_WIFI)).toBeNull();
    expect(readQueue(prefs).map((o) => o.record?.id)).toEqual(['a']);
    expect(minuteurs).toHaveLength(0);
  });

  it('revoked on a write: signed out with the message', async () => {
    const { s, maitre } = await monter();
    maitre.pannes = ['revoque'];
    expect(await writeRecordSheet(s, 'a')).toEqual({ ok: false, message: 'Session révoquée par le Propriétaire.' });
    expect(s.etat().compte).toBeNull();
    expect(s.etat().messageRejoindre).toBe('Session révoquée par le Propriétaire.');
  });

  it('logout tells the master, forgets the session at once, keeps the queue', async () => {
    const { s, maitre, prefs, jetons } = await monter();
    const dec = vi.spyOn(maitre, 'deconnexion');
    maitre.horsLigne = true;
    await writeRecordSheet(s, 'a');
    await s.deconnecter();
    expect(dec).toHaveBeenCalledWith('jeton');
    expect(s.etat()).toMatchObject({ jeton: null, compte: null, tables: null, messageRejoindre: "Vous avez été déconnecté de l'équipe." });
    expect(jetons.get(CLE_JETON_WIFI)).toBeNull();
    expect(readQueue(prefs)).toHaveLength(1);
    await s.deconnecter("Session Wi-Fi expirée après 5 minutes d'inactivité.");
    expect(s.etat().messageRejoindre).toBe("Session Wi-Fi expirée après 5 minutes d'inactivité.");
  });

  it('an answer arriving after logout does not sign back in', async () => {
    const { s, maitre } = await monter();
    let lacher!: () => void;
    maitre.retenue = new Promise((r) => (lacher = r));
    const p = writeRecordSheet(s, 'a');
    await vi.waitFor(() => expect(maitre.envois).toHaveLength(1));
    await s.deconnecter();
    lacher();
    await p;
    expect(s.etat().compte).toBeNull();
    expect(s.etat().tables).toBeNull();
  });
});

describe('conflicts', () => {
  async function enConflit() {
    const maitre = new MaitreFactice();
    maitre.tables[T] = [{ ...fiche('a', { prix: 900 }), version_enregistrement: 3 }];
    const m = await monter({ maitre });
    const r = await writeRecordSheet(m.s, 'a', { prix: 1000 }, 2);
    return { ...m, r };
  }

  it('a 409 raises a pending conflict with both versions', async () => {
    const { r, conflits, prefs } = await enConflit();
    expect(r).toEqual({ ok: false, conflit: true, message: 'Conflit de version détecté (HTTP 409) : choisissez la version à conserver.' });
    expect(conflits).toEqual([
      { id: 'a', table: T, local: fiche('a', { prix: 1000 }), distant: { ...fiche('a', { prix: 900 }), version_enregistrement: 3 }, source: 'wifi' },
    ]);
    expect(readQueue(prefs)).toEqual([]);
  });

  it('keeping the local version resends it with force on top of the master\'s version and clears its queued writes', async () => {
    const { s, maitre, conflits, prefs } = await enConflit();
    maitre.horsLigne = true;
    await writeRecordSheet(s, 'a', { prix: 1100 });
    await writeRecordSheet(s, 'z');
    maitre.horsLigne = false;
    await s.settleConflict(conflits[0], 'local');
    const dernier = maitre.envois.at(-1)!;
    expect(dernier.force).toBe(true);
    expect(dernier.op).toMatchObject({ type: 'upsert', table: T, record: fiche('a', { prix: 1000 }), base_version: 3 });
    expect(maitre.tables[T].find((r) => r.id === 'a')).toMatchObject({ prix: 1000, version_enregistrement: 4 });
    expect(readQueue(prefs).map((o) => o.record?.id)).toEqual(['z']);
  });

  it('taking the master\'s version sends nothing and clears the queued writes', async () => {
    const { s, maitre, conflits, prefs } = await enConflit();
    const envois = maitre.envois.length;
    await s.settleConflict(conflits[0], 'distant');
    expect(maitre.envois).toHaveLength(envois);
    expect(readQueue(prefs)).toEqual([]);
    expect(s.etat().tables![T][0]).toMatchObject({ prix: 900 });
  });

  it('keeping the local version with the network gone queues it instead of losing it', async () => {
    const { s, maitre, conflits, prefs } = await enConflit();
    maitre.horsLigne = true;
    await s.settleConflict(conflits[0], 'local');
    expect(readQueue(prefs)).toMatchObject([{ type: 'upsert', record: fiche('a', { prix: 1000 }), base_version: 3 }]);
  });

  it('a replayed write meeting a 409 leaves the queue and raises its conflict', async () => {
    const maitre = new MaitreFactice();
    maitre.tables[T] = [{ ...fiche('a'), version_enregistrement: 5 }];
    const { s, conflits, prefs } = await monter({ maitre });
    maitre.horsLigne = true;
    await writeRecordSheet(s, 'a', { prix: 1 }, 4);
    await writeRecordSheet(s, 'b');
    maitre.horsLigne = false;
    await s.rejouer();
    expect(conflits.map((c) => [c.id, c.distant.version_enregistrement])).toEqual([['a', 5]]);
    expect(readQueue(prefs)).toEqual([]);
    expect(maitre.tables[T].map((r) => r.id)).toEqual(['a', 'b']);
  });
});
