// @vitest-environment node
import { describe, expect, it, vi } from 'vitest';
import { chiffresInvite, detecterCollaborateur, type EnvironnementDetection } from './detect';
import type { ReponseInfo } from './http';

const MAITRE: ReponseInfo = {
  reseau: true,
  reussi: true,
  typeJson: true,
  corps: { mode_principal: true, app_nom: 'VELDRA Ondivo', app_version: '1.0.1', structure_nom: 'Ferme Kaba', revision: 7 },
};
const HTML: ReponseInfo = { reseau: true, reussi: true, typeJson: false, corps: undefined };
const ERREUR_500: ReponseInfo = { reseau: true, reussi: false, typeJson: true, corps: { ok: false } };
const AUTRE_JSON: ReponseInfo = { reseau: true, reussi: true, typeJson: true, corps: { bonjour: 1 } };
const RESEAU: ReponseInfo = { reseau: false };

function env(o: Partial<EnvironnementDetection> & { reponse?: ReponseInfo }): EnvironnementDetection & { info: ReturnType<typeof vi.fn> } {
  const info = vi.fn(async () => o.reponse ?? MAITRE);
  return { pathname: '/', search: '', hoteNatif: false, marque: false, ...o, info };
}

describe('detecterCollaborateur', () => {
  it.each([
    // [case, environment, expected estSecondaire, request sent]
    ["owner's window: native host, plain path", { hoteNatif: true, marque: false }, false, false],
    ["owner's window even if marked", { hoteNatif: true, marque: true }, false, false],
    ['plain page, not marked, no invitation', { marque: false }, false, false],
    ['native host with an invitation asks', { hoteNatif: true, search: '?invite=123456' }, true, true],
    ['marked page, master answers', { marque: true }, true, true],
    ['marked page, HTML answer', { marque: true, reponse: HTML }, false, true],
    ['marked page, server error', { marque: true, reponse: ERREUR_500 }, false, true],
    ['join path, server error', { pathname: '/rejoindre-equipe', reponse: ERREUR_500 }, true, true],
    ['invitation, network failure', { search: '?invite=004207', reponse: RESEAU }, true, true],
    ['invitation, JSON that is not the master', { search: '?invite=004207', reponse: AUTRE_JSON }, true, true],
    ['marked page, JSON that is not the master', { marque: true, reponse: AUTRE_JSON }, false, true],
    ['join path, HTML answer', { pathname: '/rejoindre-equipe/', reponse: HTML }, false, true],
    ['blank invite value does not count', { search: '?invite=%20%20' }, false, false],
  ] as const)('%s', async (_cas, o, attendu, requete) => {
    const e = env(o as Partial<EnvironnementDetection> & { reponse?: ReponseInfo });
    const r = await detecterCollaborateur(e);
    expect(r.estSecondaire).toBe(attendu);
    expect(e.info).toHaveBeenCalledTimes(requete ? 1 : 0);
  });

  it("keeps the master's name, version and revision, and the invite value", async () => {
    const r = await detecterCollaborateur(env({ pathname: '/rejoindre-equipe', search: '?invite=%2012a3456 ' }));
    expect(r).toEqual({
      estSecondaire: true,
      app_nom: 'VELDRA Ondivo',
      app_version: '1.0.1',
      structure_nom: 'Ferme Kaba',
      revision: 7,
      inviteParam: '12a3456',
    });
  });

  it('a throwing request counts as a network failure', async () => {
    const e = env({ search: '?invite=1' });
    e.info.mockRejectedValueOnce(new Error('boom'));
    expect((await detecterCollaborateur(e)).estSecondaire).toBe(true);
  });
});

describe('chiffresInvite', () => {
  it.each([
    ['123456', '123456'],
    ['004207', '004207'],
    ['12-34 56', '123456'],
    ['1234567890', '123456'],
    ['a1b2c3', '123'],
    ['', ''],
  ])('%s → %s', (v, attendu) => expect(chiffresInvite(v)).toBe(attendu));
});
