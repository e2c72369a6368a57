import { describe, expect, it } from 'vitest';
import { localCounts } from './recordCounts';

/** A database count answered by hand, and the table-change feed it watches. */
function fixture() {
  const pending: Array<(comptes: Record<string, number>) => void> = [];
  const feed = new Set<(tables: readonly string[]) => void>();
  const counts = localCounts({
    count: () => new Promise((resolve) => pending.push((comptes) => resolve({ ok: true, message: '', comptes }))),
    watch: (f) => {
      feed.add(f);
      return () => feed.delete(f);
    },
  });
  const change = () => feed.forEach((f) => f(['ventes_piscicoles']));
  const settle = () => new Promise((r) => setTimeout(r, 0));
  return { counts, pending, feed, change, settle };
}

describe('local record counts', () => {
  it('keeps only the latest count when two overlap', async () => {
    const { counts, pending } = fixture();
    const first = counts.refresh();
    const second = counts.refresh();
    pending[1]({ module1: 2 });
    pending[0]({ module1: 1 });
    await Promise.all([first, second]);
    expect(counts.current()).toEqual({ module1: 2 });
  });

  it('recounts once per burst of changes while watched, and counts again when watching resumes', async () => {
    const { counts, pending, feed, change, settle } = fixture();
    let heard = 0;
    const stop = counts.subscribe(() => heard++);
    expect(pending).toHaveLength(1);
    pending[0]({ module1: 1 });
    await settle();
    expect(heard).toBe(1);

    change();
    change();
    await settle();
    expect(pending).toHaveLength(2);
    pending[1]({ module1: 1 });
    await settle();
    expect(heard).toBe(1);
    expect(counts.current()).toEqual({ module1: 1 });

    stop();
    expect(feed.size).toBe(0);
    change();
    await settle();
    expect(pending).toHaveLength(2);

    counts.subscribe(() => heard++);
    expect(pending).toHaveLength(3);
    pending[2]({ module1: 4 });
    await settle();
    expect(heard).toBe(2);
    expect(counts.current()).toEqual({ module1: 4 });
  });
});
