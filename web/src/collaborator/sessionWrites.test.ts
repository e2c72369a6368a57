// @vitest-environment node
// The collaborator's session: writes, the offline queue, their ordering, and conflicts.
import { describe, expect, it, vi } from 'vitest';
import { CLE_FILE_WIFI, readQueue } from './queue';
import { MSG_FILE_INDISPONIBLE, MSG_HORS_LIGNE_ECRITURE } from './session';
import { fiche, ids, signedIn, T, writeRecordSheet } from './sessionTestUtil';
import { MaitreFactice } from './testUtil';

describe('writes', () => {
  it('online: the master stores it, the copy shows the stored record at once', async () => {
    const { s, maitre } = await signedIn();
    const r = await writeRecordSheet(s, 'a', { prix: 1500 });
    expect(r).toMatchObject({ ok: true, record: { id: 'a', version_enregistrement: 1, op_uuid: 'op-1' } });
    expect(maitre.appliquees).toHaveLength(1);
    expect(s.etat().tables![T][0]).toMatchObject({ id: 'a', version_enregistrement: 1 });
    expect(s.etat().enAttente).toEqual([]);
  });

  it("keeps the record's own op_uuid", async () => {
    const { s, maitre } = await signedIn();
    await writeRecordSheet(s, 'a', { op_uuid: 'mien' });
    expect(maitre.envois[0].op.op_uuid).toBe('mien');
  });

  it.each([
    ['no token', 'sortie', { ok: false, message: 'Session Wi-Fi non active.' }],
    ['role refusal', 'Rôle Lecteur : accès strictement en lecture seule.', { ok: false, message: 'Rôle Lecteur : accès strictement en lecture seule.' }],
  ])('%s', async (_cas, cas, attendu) => {
    const { s, maitre, prefs } = await signedIn();
    if (cas === 'sortie') await s.deconnecter();
    else vi.spyOn(maitre, 'envoyer').mockResolvedValueOnce({ ok: false, erreur: cas });
    expect(await writeRecordSheet(s, 'a')).toEqual(attendu);
    expect(readQueue(prefs)).toEqual([]);
  });

  it('a time-out after the master received it is queued, then replayed once with the same op_uuid', async () => {
    const { s, maitre, prefs, tic } = await signedIn();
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
    const { s, maitre, prefs, tic } = await signedIn();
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
    const { s, maitre, prefs } = await signedIn();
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
    const { s, maitre, prefs } = await signedIn();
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
    const apres = await signedIn({ maitre: injoignable, prefs });
    expect(apres.s.etat().enAttente.map((o) => o.op_uuid)).toEqual(['op-1']);
    lacher();
    await p;
  });

  it('the queue survives a reload; a corrupted value counts as empty', async () => {
    const { s, maitre, prefs } = await signedIn();
    maitre.horsLigne = true;
    await writeRecordSheet(s, 'a');
    const relu = await signedIn({ maitre, prefs });
    expect(relu.s.etat().enAttente.map((o) => o.record?.id)).toEqual(['a']);
    prefs.brut.set(CLE_FILE_WIFI, '[{"op_uuid": "a", "type": ');
    const casse = await signedIn({ prefs });
    expect(casse.s.etat().enAttente).toEqual([]);
    expect((await writeRecordSheet(casse.s, 'b')).ok).toBe(true);
  });

  it('offline with a store that refuses the queue: reported as not saved', async () => {
    const { s, maitre, prefs } = await signedIn();
    maitre.horsLigne = true;
    prefs.casser();
    expect(await writeRecordSheet(s, 'a')).toEqual({ ok: false, message: MSG_FILE_INDISPONIBLE });
    expect(s.etat().tables![T]).toEqual([]);
  });

  it('deletes travel like upserts', async () => {
    const maitre = new MaitreFactice();
    maitre.tables[T] = [fiche('a'), fiche('b')];
    const { s } = await signedIn({ maitre });
    expect((await s.ecrire({ type: 'delete', table: T, id: 'a' })).ok).toBe(true);
    expect(maitre.tables[T].map((r) => r.id)).toEqual(['b']);
    expect(s.etat().tables![T].map((r) => r.id)).toEqual(['b']);
  });
});

describe('overlapping refreshes, writes and replays', () => {
  it('never send a queued operation twice nor out of order', async () => {
    const { s, maitre, prefs, tic } = await signedIn();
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
    const { s, maitre } = await signedIn();
    const avant = maitre.lectures;
    await Promise.all([s.rafraichir(), s.rafraichir(), s.rafraichir(), s.rafraichir()]);
    expect(maitre.lectures - avant).toBe(2);
  });

  it('a snapshot read while a write landed is read again, so the copy never loses the write', async () => {
    const { s, maitre } = await signedIn();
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

describe('conflicts', () => {
  async function enConflit() {
    const maitre = new MaitreFactice();
    maitre.tables[T] = [{ ...fiche('a', { prix: 900 }), version_enregistrement: 3 }];
    const m = await signedIn({ maitre });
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
    const { s, conflits, prefs } = await signedIn({ maitre });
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
