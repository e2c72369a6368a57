import { beforeEach, describe, expect, it } from 'vitest';
import type { Valeurs } from '../core/catalogue';
import { freshDatabase } from '../core/dbTestUtil';
import { readTable, upsert } from '../core/records';
import type { Mutation } from '../core/writeRecords';
import { collaboratorRecords } from './recordSource';

const T = 'caisse_piscicole';
const REEL = { utilisateur: 'awa', modeFormation: false };
const FORMATION = { utilisateur: 'awa', modeFormation: true };

/** A session's copy that can be replaced, and the mutations sent to the owner. */
function copy(initial: Record<string, Valeurs[]>) {
  let tables: Record<string, Valeurs[]> | null = initial;
  const readers = new Set<() => void>();
  const sent: Mutation[] = [];
  const source = collaboratorRecords({
    tables: () => tables,
    subscribe: (f) => {
      readers.add(f);
      return () => readers.delete(f);
    },
    send: async (m) => {
      sent.push(m);
      return { ok: true, record: m.type === 'upsert' ? m.record : undefined };
    },
  });
  const replace = (t: Record<string, Valeurs[]> | null) => {
    tables = t;
    readers.forEach((f) => f());
  };
  return { source, sent, replace };
}

beforeEach(freshDatabase);

describe('the collaborator record source', () => {
  it('reads the copy without training records; training mode reads the page database', async () => {
    await upsert(T, { libelle_operation: 'essai' }, 'awa', true);
    const { source } = copy({ [T]: [{ id: 'a' }, { id: 'f', est_formation: true }] });
    expect((await source.readTable(T, false)).records.map((r) => r.id)).toEqual(['a']);
    expect((await source.readTable('autre', false)).records).toEqual([]);
    expect((await source.readTable(T, true)).records.map((r) => r.libelle_operation)).toEqual(['essai']);
  });

  it('sends real writes and deletions to the owner, keeps training writes on the page', async () => {
    const { source, sent } = copy({ [T]: [] });
    expect((await source.write(REEL, T, { libelle_operation: 'vente' }, null)).ok).toBe(true);
    expect((await source.remove(REEL, T, ['x'])).ok).toBe(true);
    expect(sent.map((m) => m.type)).toEqual(['upsert', 'delete']);
    expect((await readTable(T)).enregistrements).toHaveLength(0);

    expect((await source.write(FORMATION, T, { libelle_operation: 'essai' }, null)).ok).toBe(true);
    expect(sent).toHaveLength(2);
    expect((await readTable(T)).enregistrements).toHaveLength(1);
  });

  it('tells its readers which tables a fresh copy replaced', async () => {
    const kept: Valeurs[] = [{ id: 'k' }];
    const { source, replace } = copy({ [T]: [], ventes_recoltes: kept });
    const heard: string[][] = [];
    const stop = source.subscribe((tables) => heard.push([...tables]));
    replace({ [T]: [{ id: 'n' }], ventes_recoltes: kept });
    replace({ [T]: [{ id: 'n' }], ventes_recoltes: kept, stocks: [] });
    stop();
    replace(null);
    expect(heard).toEqual([[T], [T, 'stocks']]);
  });

  it('counts the copy per module without training records, and tells only when the copy changed', () => {
    const { source, replace } = copy({ [T]: [{ id: 'a' }, { id: 'f', est_formation: true }], ventes_piscicoles: [{ id: 'v' }, { id: 'w' }] });
    const first = source.counts.current();
    expect(first).toEqual({ module1: 2, module2: 0, module3: 0, module4: 0, module5: 1 });
    expect(source.counts.current()).toBe(first);
    let heard = 0;
    const stop = source.counts.subscribe(() => heard++);
    replace(null);
    expect(heard).toBe(1);
    expect(source.counts.current()).toEqual({ module1: 0, module2: 0, module3: 0, module4: 0, module5: 0 });
    stop();
    replace({ [T]: [] });
    expect(heard).toBe(1);
  });
});
