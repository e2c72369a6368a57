import { freshDatabase } from './dbTestUtil';
import { readTable } from './records';
import { latest } from './journal';
import { deleteRecords, sendDeletes, sendWrite, writeRecord, type Mutation, type MutationResult } from './writeRecords';

const TABLE = 'ventes_piscicoles';

beforeEach(freshDatabase);

describe('writing records locally', () => {
  it('creates then updates a record, training flag carried', async () => {
    const a = await writeRecord({ utilisateur: 'awa', modeFormation: false }, TABLE, { numero_bon: 'B1', est_exemple: false }, null);
    expect(a.ok).toBe(true);
    expect(a.record).toMatchObject({ numero_bon: 'B1', version_enregistrement: 1, est_formation: false });
    const b = await writeRecord({ utilisateur: 'awa', modeFormation: false }, TABLE, { id: a.record!.id, numero_bon: 'B2' }, 1);
    expect(b.record).toMatchObject({ id: a.record!.id, numero_bon: 'B2', version_enregistrement: 2 });
    const t = await writeRecord({ utilisateur: 'awa', modeFormation: true }, TABLE, { numero_bon: 'F1' }, null);
    expect(t.record?.est_formation).toBe(true);
    expect((await readTable(TABLE)).enregistrements).toHaveLength(2);
    expect((await latest(10)).entrees.map((e) => e.action)).toEqual(['MODIFICATION', 'CREATION']);
  });

  it('deletes a group in the name of the user', async () => {
    const ctx = { utilisateur: 'awa', modeFormation: false };
    const a = await writeRecord(ctx, TABLE, { numero_bon: 'B1' }, null);
    const b = await writeRecord(ctx, TABLE, { numero_bon: 'B2' }, null);
    const r = await deleteRecords(ctx, TABLE, [a.record!.id as string, b.record!.id as string]);
    expect(r.ok).toBe(true);
    expect((await readTable(TABLE)).enregistrements).toHaveLength(0);
  });

  it('reports an unknown table as a failure', async () => {
    const r = await writeRecord({ utilisateur: 'awa', modeFormation: false }, 'pas_une_table', {}, null);
    expect(r.ok).toBe(false);
    expect(r.message).toMatch(/Table inconnue/);
  });
});

describe('sending records to the master', () => {
  const sent: Mutation[] = [];
  const sender = (answer: MutationResult | Error) => async (m: Mutation) => {
    sent.push(m);
    if (answer instanceof Error) throw answer;
    return answer;
  };
  beforeEach(() => {
    sent.length = 0;
  });

  it.each<[string, MutationResult, { ok: boolean; message: string; conflit?: boolean }]>([
    ['accepted', { ok: true, message: 'OK serveur', record: { id: 'srv' } }, { ok: true, message: 'OK serveur' }],
    ['offline', { ok: false, horsLigne: true }, { ok: true, message: 'Hors ligne : fiche enregistrée en brouillon et mise en attente de synchronisation.' }],
    ['conflict', { ok: false, conflit: true }, { ok: false, conflit: true, message: 'Conflit détecté : choisissez la version dans la fenêtre de résolution.' }],
    ['refused', { ok: false }, { ok: false, message: "Enregistrement refusé par l'appareil maître." }],
    ['refused with text', { ok: false, message: 'Rôle Lecteur : accès strictement en lecture seule.' }, { ok: false, message: 'Rôle Lecteur : accès strictement en lecture seule.' }],
  ])('%s', async (_, answer, expected) => {
    const r = await sendWrite(sender(answer), TABLE, { id: 'r1', numero_bon: 'X', cree_le: '2026-01-01T00:00:00.000Z' }, 3);
    expect(r).toMatchObject(expected);
    expect(sent).toHaveLength(1);
    const m = sent[0] as Extract<Mutation, { type: 'upsert' }>;
    expect(m).toMatchObject({ type: 'upsert', table: TABLE, base_version: 3 });
    expect(m.record).toMatchObject({ id: 'r1', numero_bon: 'X', version_enregistrement: 4, cree_le: '2026-01-01T00:00:00.000Z', est_formation: false });
    expect(m.record.op_uuid).toMatch(/^[0-9a-f-]{36}$/);
    expect((await readTable(TABLE)).enregistrements).toHaveLength(0);
  });

  it('completes a new record with fresh ids and version 1', async () => {
    await sendWrite(sender({ ok: true }), TABLE, { numero_bon: 'X' }, null);
    const m = sent[0] as Extract<Mutation, { type: 'upsert' }>;
    expect(m.base_version).toBe(0);
    expect(m.record.version_enregistrement).toBe(1);
    expect(m.record.id).toMatch(/^[0-9a-f]{8}-/);
    expect(m.record.cree_le).toBe(m.record.modifie_le);
  });

  it('stops deleting at the first refusal that is not offline', async () => {
    let n = 0;
    const answers: MutationResult[] = [{ ok: true }, { ok: false, horsLigne: true }, { ok: false, message: 'Rôle Opérateur : suppression réservée au Gestionnaire ou au Propriétaire.' }, { ok: true }];
    const send = async (m: Mutation) => {
      sent.push(m);
      return answers[n++];
    };
    const r = await sendDeletes(send, TABLE, ['a', 'b', 'c', 'd']);
    expect(r).toEqual({ ok: false, message: 'Rôle Opérateur : suppression réservée au Gestionnaire ou au Propriétaire.' });
    expect(sent.map((m) => (m as { id: string }).id)).toEqual(['a', 'b', 'c']);
  });
});
