// @vitest-environment node
import { pbkdf2Sync } from 'node:crypto';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { deriveurParallele, type FabriqueWorker } from './hash';
import { derive, type DemandeDerivation, type ReponseDerivation } from './hashTask';

const SEL = '000102030405060708090a0b0c0d0e0f';
const IT = 1000;
const node = (secret: string, sel: string, it = IT) => pbkdf2Sync(Buffer.from(secret, 'utf8'), Buffer.from(sel, 'hex'), it, 32, 'sha256').toString('hex');

afterEach(() => vi.unstubAllGlobals());

describe('one derivation (the worker task) agrees with Node', () => {
  const secrets = ['123456', 'Mot de passe é€ 🐟', ''];
  it.each(secrets.flatMap((s) => [[s, 'Web Crypto'], [s, 'portable']]))('%j through %s', async (secret, moteur) => {
    if (moteur === 'portable') vi.stubGlobal('crypto', { getRandomValues: (a: Uint8Array) => a });
    expect(await derive({ secret, selHex: SEL, iterations: IT })).toEqual({ ok: true, hash: node(secret, SEL) });
  });

  it.each<[string, DemandeDerivation]>([
    ['odd salt', { secret: 'x', selHex: 'abc', iterations: IT }],
    ['non-hex salt', { secret: 'x', selHex: 'zz', iterations: IT }],
    ['no iterations', { secret: 'x', selHex: SEL, iterations: 0 }],
  ])('refuses a %s', async (_cas, d) => {
    expect((await derive(d)).ok).toBe(false);
  });
});

/** A worker that runs the task on a later turn of the event loop. */
class WorkerFactice {
  onmessage: ((e: MessageEvent<ReponseDerivation>) => void) | null = null;
  onerror: ((e: ErrorEvent) => void) | null = null;
  termine = false;
  constructor(private readonly casse = false) {}
  postMessage(d: DemandeDerivation) {
    setTimeout(async () => {
      if (this.casse) this.onerror?.({ preventDefault() {} } as ErrorEvent);
      else this.onmessage?.({ data: await derive(d) } as MessageEvent<ReponseDerivation>);
    }, 0);
  }
  terminate() {
    this.termine = true;
  }
}

describe('parallel derivations', () => {
  const taches = [
    { secret: '111111', selHex: SEL },
    { secret: 'initial1', selHex: SEL },
    { secret: '222222', selHex: 'ffeeddccbbaa99887766554433221100' },
    { secret: 'personnel', selHex: 'ffeeddccbbaa99887766554433221100' },
  ];
  const attendu = taches.map((t) => node(t.secret, t.selHex));

  it('one worker per derivation, all started at once, results in task order, workers ended', async () => {
    const workers: WorkerFactice[] = [];
    const fabrique: FabriqueWorker = () => {
      const w = new WorkerFactice();
      workers.push(w);
      return w as unknown as Worker;
    };
    const p = deriveurParallele(IT, fabrique)(taches);
    expect(workers).toHaveLength(4);
    expect(await p).toEqual(attendu);
    expect(workers.every((w) => w.termine)).toBe(true);
  });

  it.each<[string, FabriqueWorker]>([
    ['no Worker on this page', () => null],
    ['workers that fail to load', () => new WorkerFactice(true) as unknown as Worker],
  ])('%s: the page derives them itself', async (_cas, fabrique) => {
    expect(await deriveurParallele(IT, fabrique)(taches)).toEqual(attendu);
  });

  it('a malformed salt rejects', async () => {
    await expect(deriveurParallele(IT, () => null)([{ secret: 'x', selHex: 'abc' }])).rejects.toThrow();
  });
});
