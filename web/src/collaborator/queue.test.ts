// @vitest-environment node
import { describe, expect, it } from 'vitest';
import type { OperationWifi } from './http';
import { applyQueue, avecOperation, CLE_FILE_WIFI, copieDepuis, writeQueue, readQueue, shareCopy, sansFiche, sansOperation } from './queue';
import { storeMemoire } from './testUtil';

const up = (op: string, id: string, extra: Record<string, unknown> = {}): OperationWifi => ({
  op_uuid: op,
  type: 'upsert',
  table: 'ventes_piscicoles',
  record: { id, ...extra },
  cree_le: '2026-01-01T00:00:00.000Z',
});
const del = (op: string, id: string): OperationWifi => ({ op_uuid: op, type: 'delete', table: 'ventes_piscicoles', id, cree_le: '2026-01-01T00:00:00.000Z' });

describe('stored queue', () => {
  it.each([
    ['absent', undefined, []],
    ['not JSON', '[{"op_uuid":', []],
    ['JSON text', '"bonjour"', []],
    ['null', 'null', []],
    ['an object', '{"op_uuid":"a"}', []],
    ['unusable elements are left out, the rest kept in order', JSON.stringify([1, up('a', 'r1'), { op_uuid: 'b', type: 'upsert', table: 't' }, { type: 'delete', table: 't', id: 'x' }, del('c', 'r2')]), [up('a', 'r1'), del('c', 'r2')]],
  ])('%s', (_cas, brut, attendu) => {
    const s = storeMemoire();
    if (brut !== undefined) s.brut.set(CLE_FILE_WIFI, brut);
    expect(readQueue(s)).toEqual(attendu);
  });

  it('round-trips through the preference store', () => {
    const s = storeMemoire();
    const file = [up('a', 'r1', { prix: 1500 }), del('b', 'r1')];
    expect(writeQueue(s, file)).toBe(true);
    expect(JSON.parse(s.brut.get(CLE_FILE_WIFI)!)).toEqual(file);
    expect(readQueue(s)).toEqual(file);
  });

  it('reports a store that refuses the write', () => {
    const s = storeMemoire();
    s.casser();
    expect(writeQueue(s, [up('a', 'r1')])).toBe(false);
  });
});

describe('queue operations', () => {
  const file = [up('a', 'r1'), up('b', 'r2'), del('c', 'r3')];

  it('an operation already queued moves last, never twice', () => {
    expect(avecOperation(file, up('a', 'r1', { prix: 2 })).map((o) => o.op_uuid)).toEqual(['b', 'c', 'a']);
    expect(avecOperation(file, up('d', 'r4')).map((o) => o.op_uuid)).toEqual(['a', 'b', 'c', 'd']);
  });

  it('removes by op_uuid', () => {
    expect(sansOperation(file, 'b').map((o) => o.op_uuid)).toEqual(['a', 'c']);
  });

  it("removes a record's upserts of one table only", () => {
    const f = [...file, up('d', 'r1'), { ...up('e', 'r1'), table: 'caisse_piscicole' }];
    expect(sansFiche(f, 'ventes_piscicoles', 'r1').map((o) => o.op_uuid)).toEqual(['b', 'c', 'e']);
  });
});

describe('working copy replay', () => {
  const base = () => ({ ventes_piscicoles: [{ id: 'r1', v: 1 }, { id: 'r2', v: 1 }], caisse_piscicole: [] });

  it.each<[string, OperationWifi[], unknown]>([
    ['upsert of a known record replaces it in place', [up('a', 'r2', { v: 2 })], [{ id: 'r1', v: 1 }, { id: 'r2', v: 2 }]],
    ['upsert of a new record comes first', [up('a', 'r9', { v: 1 })], [{ id: 'r9', v: 1 }, { id: 'r1', v: 1 }, { id: 'r2', v: 1 }]],
    ['delete removes the record', [del('a', 'r1')], [{ id: 'r2', v: 1 }]],
    ['in queue order: create, edit, delete', [up('a', 'r9', { v: 1 }), up('b', 'r9', { v: 2 }), del('c', 'r9')], [{ id: 'r1', v: 1 }, { id: 'r2', v: 1 }]],
    ['in queue order: delete then re-create', [del('a', 'r1'), up('b', 'r1', { v: 5 })], [{ id: 'r1', v: 5 }, { id: 'r2', v: 1 }]],
    ['a table outside the copy is ignored', [{ ...up('a', 'x'), table: 'comptes' }], [{ id: 'r1', v: 1 }, { id: 'r2', v: 1 }]],
  ])('%s', (_cas, ops, attendu) => {
    const copie = base();
    const avant = JSON.stringify(copie);
    expect(applyQueue(copie, ops).ventes_piscicoles).toEqual(attendu);
    expect(JSON.stringify(copie)).toBe(avant);
  });

  it("takes each module table from the snapshot, empty when missing or not a list", () => {
    expect(copieDepuis({ a: [{ id: 1 }, 'x', null], b: 'oops', z: [{ id: 2 }] }, ['a', 'b', 'c'])).toEqual({ a: [{ id: 1 }], b: [], c: [] });
    expect(copieDepuis(null, ['a'])).toEqual({ a: [] });
  });
});

describe('unchanged tables keep their arrays', () => {
  const a = { id: 'a', op_uuid: 'o1', version_enregistrement: 1, modifie_le: 't1', prix: 1 };
  const b = { id: 'b', version_enregistrement: 1, prix: 2 };
  const ancienne = { t1: [a, b], t2: [] as Record<string, unknown>[] };

  it.each<[string, Record<string, Record<string, unknown>[]>, boolean, boolean]>([
    // [case, new copy, whole copy kept, t1 array kept]
    ['same records, new objects', { t1: [{ ...a }, { ...b }], t2: [] }, true, true],
    ['a new op_uuid', { t1: [{ ...a, op_uuid: 'o2' }, { ...b }], t2: [] }, false, false],
    ['a field changed in a record without op_uuid', { t1: [{ ...a }, { ...b, prix: 3 }], t2: [] }, false, false],
    ['another order', { t1: [{ ...b }, { ...a }], t2: [] }, false, false],
    ['only the other table changed', { t1: [{ ...a }, { ...b }], t2: [{ id: 'x' }] }, false, true],
  ])('%s', (_cas, nouvelle, copieGardee, t1Garde) => {
    const r = shareCopy(ancienne, nouvelle);
    expect(r).toEqual(nouvelle);
    expect(r === ancienne).toBe(copieGardee);
    expect(r.t1 === ancienne.t1).toBe(t1Garde);
  });
});
