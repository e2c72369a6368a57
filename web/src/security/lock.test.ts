import { describe, expect, it } from 'vitest';
import { startWatch, LIMITE_MAITRE_MS, PERIODE_VERIFICATION_MS, type CauseExpiration, type EnvironnementSurveillance } from './lock';

const MIN = 60_000;

/** A hand-driven clock with one repeating timer, a window and a document. */
function banc(limiteMs = LIMITE_MAITRE_MS) {
  let t = 1_000_000;
  const minuteurs = new Set<{ fn: () => void; periode: number; prochain: number }>();
  const fenetre = new EventTarget();
  const doc = Object.assign(new EventTarget(), { hidden: false });
  const env: EnvironnementSurveillance = {
    maintenant: () => t,
    repeter: (fn, periode) => {
      const m = { fn, periode, prochain: t + periode };
      minuteurs.add(m);
      return () => minuteurs.delete(m);
    },
    cibleActivite: fenetre,
    cibleVisibilite: doc,
  };
  const causes: CauseExpiration[] = [];
  let expireA: number | null = null;
  const stop = startWatch(env, {
    limiteMs,
    derniereActivite: t,
    surExpiration: (c) => {
      causes.push(c);
      expireA = t;
    },
  });
  const avancer = (ms: number) => {
    const fin = t + ms;
    for (;;) {
      const dus = [...minuteurs].filter((m) => m.prochain <= fin).sort((a, b) => a.prochain - b.prochain);
      if (dus.length === 0) break;
      const m = dus[0];
      t = m.prochain;
      m.prochain += m.periode;
      m.fn();
    }
    t = fin;
  };
  const evenement = (type: string) => fenetre.dispatchEvent(new Event(type));
  const cacher = (h: boolean) => {
    doc.hidden = h;
    doc.dispatchEvent(new Event('visibilitychange'));
  };
  return { avancer, evenement, cacher, causes, arreter: stop, minuteurs, depart: 1_000_000, expireA: () => expireA };
}

describe('inactivity', () => {
  it('locks between 15 min and 15 min 15 s after the last press', () => {
    const b = banc();
    b.avancer(15 * MIN + PERIODE_VERIFICATION_MS);
    expect(b.causes).toEqual(['inactivite']);
    const apres = b.expireA()! - b.depart;
    expect(apres).toBeGreaterThanOrEqual(15 * MIN);
    expect(apres).toBeLessThanOrEqual(15 * MIN + PERIODE_VERIFICATION_MS);
  });

  it.each([
    ['pointerdown', []],
    ['keydown', []],
    ['wheel', ['inactivite']],
    ['pointermove', ['inactivite']],
    ['focus', ['inactivite']],
  ] as const)('a %s at 10 min: %j after 16 min', (type, attendu) => {
    const b = banc();
    b.avancer(10 * MIN);
    b.evenement(type);
    b.avancer(6 * MIN);
    expect(b.causes).toEqual(attendu);
  });

  it('fires once and removes its timer', () => {
    const b = banc();
    b.avancer(40 * MIN);
    expect(b.causes).toEqual(['inactivite']);
    expect(b.minuteurs.size).toBe(0);
  });

  it('collaborator limit of 5 minutes', () => {
    const b = banc(300_000);
    b.avancer(4 * MIN);
    expect(b.causes).toEqual([]);
    b.avancer(MIN + PERIODE_VERIFICATION_MS);
    expect(b.causes).toEqual(['inactivite']);
  });
});

describe('background', () => {
  it('returning after 16 minutes hidden locks for the background', () => {
    const b = banc(LIMITE_MAITRE_MS);
    // The timer is held back while hidden here, as browsers throttle it.
    b.cacher(true);
    b.minuteurs.forEach((m) => (m.prochain = Infinity));
    b.avancer(16 * MIN);
    b.cacher(false);
    expect(b.causes).toEqual(['arriere-plan']);
  });

  it('ten minutes hidden do not lock, nor carry over to the next time', () => {
    const b = banc();
    b.cacher(true);
    b.avancer(10 * MIN);
    b.evenement('pointerdown');
    b.cacher(false);
    b.avancer(MIN);
    b.evenement('keydown');
    b.cacher(true);
    b.avancer(10 * MIN);
    b.evenement('pointerdown');
    b.cacher(false);
    expect(b.causes).toEqual([]);
  });

  it('after teardown nothing fires', () => {
    const b = banc();
    b.arreter();
    b.cacher(true);
    b.avancer(60 * MIN);
    b.cacher(false);
    expect(b.causes).toEqual([]);
  });
});
