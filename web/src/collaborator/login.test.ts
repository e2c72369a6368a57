// @vitest-environment node
import { pbkdf2Sync } from 'node:crypto';
import { describe, expect, it, vi } from 'vitest';
import type { ClientWifi, Corps, Reponse } from './http';
import { deriveurParallele, type Deriveur } from './hash';
import {
  connectToOwner,
  requeteLogin,
  checkInvitationCode,
  checkFirstAccess,
  type CompteInvite,
  type SaisieConnexion,
} from './login';

/** A deriver that shows which secret went with which salt. */
const marque: Deriveur = async (taches) => taches.map((t) => `h(${t.secret}|${t.selHex})`);

const ok = (corps: Corps, statut = 200): Reponse => ({ reseau: true, statut, corps });
const RESEAU: Reponse = { reseau: false };

function client(o: { rejoindre?: Reponse; sel?: Reponse; login?: Reponse } = {}) {
  return {
    info: vi.fn(),
    rejoindre: vi.fn(async () => o.rejoindre ?? RESEAU),
    sel: vi.fn(async () => o.sel ?? RESEAU),
    login: vi.fn(async (_c: Corps) => o.login ?? RESEAU),
    lire: vi.fn(),
    envoyer: vi.fn(),
    deconnexion: vi.fn(),
  } satisfies ClientWifi;
}

describe('invitation code check', () => {
  const invite = { ok: true, identifiant: 'awa', nom_complet: 'Awa Koné', role: 'operateur', premier_acces: true, a_mot_de_passe: true, sel_hex: 'ab'.repeat(16) };
  it.each<[string, string, Reponse, unknown]>([
    ['not six digits', '12345', ok(invite), { ok: false, erreur: "Saisissez le code d'invitation à 6 chiffres fourni par le Propriétaire." }],
    ['letters', '12a456', ok(invite), { ok: false, erreur: "Saisissez le code d'invitation à 6 chiffres fourni par le Propriétaire." }],
    ['network failure', '123456', RESEAU, { ok: false, erreur: "Impossible de joindre l'appareil maître sur le réseau Wi-Fi local." }],
    ['refused with a reason', '123456', ok({ ok: false, erreur: 'Cette invitation a déjà été utilisée.' }, 400), { ok: false, erreur: 'Cette invitation a déjà été utilisée.' }],
    ['refused without a reason', '123456', ok({}, 404), { ok: false, erreur: "Code d'invitation refusé par l'appareil maître." }],
    ['answer without a salt', '123456', ok({ ...invite, sel_hex: '' }), { ok: false, erreur: "Code d'invitation refusé par l'appareil maître." }],
    [
      'first access',
      ' 004207 ',
      ok(invite),
      {
        ok: true,
        compte: { identifiant: 'awa', nom: 'Awa Koné', selHex: 'ab'.repeat(16), motDePasseAttendu: true, premierAcces: true, codeUtilise: '004207' },
        info: 'Invitation validée pour Awa Koné. Connectez-vous et personnalisez immédiatement votre mot de passe et votre PIN.',
      },
    ],
    [
      'personalised account without a name',
      '123456',
      ok({ ...invite, nom_complet: '', premier_acces: false, a_mot_de_passe: false }),
      {
        ok: true,
        compte: { identifiant: 'awa', nom: 'awa', selHex: 'ab'.repeat(16), motDePasseAttendu: false, premierAcces: false, codeUtilise: '123456' },
        info: 'Invitation validée pour awa. Saisissez vos identifiants.',
      },
    ],
  ])('%s', async (_cas, code, reponse, attendu) => {
    const c = client({ rejoindre: reponse });
    expect(await checkInvitationCode(c, code, 'Ordinateur Windows')).toEqual(attendu);
    if ((attendu as { ok: boolean }).ok) expect(c.rejoindre).toHaveBeenCalledWith(code.trim(), 'Ordinateur Windows');
  });
});

const SAISIE: SaisieConnexion = {
  identifiant: 'awa',
  motDePasse: 'initial1',
  pin: '111111',
  nouveauMdp: 'personnel',
  confirmationMdp: 'personnel',
  nouveauPin: '222222',
  confirmationPin: '222222',
};

describe('first-access rules, in order', () => {
  it.each<[string, Partial<SaisieConnexion>, boolean, string | null]>([
    ['all good', {}, true, null],
    ['new password too short (code points)', { nouveauMdp: '🐟🐟🐟🐟🐟', confirmationMdp: '🐟🐟🐟🐟🐟' }, true, 'Votre nouveau mot de passe personnel doit contenir au moins 6 caractères.'],
    ['short password wins over a bad PIN', { nouveauMdp: 'abc', nouveauPin: '12' }, true, 'Votre nouveau mot de passe personnel doit contenir au moins 6 caractères.'],
    ['confirmation differs', { confirmationMdp: 'personnel ' }, true, 'La confirmation du nouveau mot de passe ne correspond pas.'],
    ['same as the initial password', { nouveauMdp: 'initial1', confirmationMdp: 'initial1' }, true, 'Choisissez un mot de passe différent du mot de passe initial.'],
    ['same as the initial password, none expected', { nouveauMdp: 'initial1', confirmationMdp: 'initial1' }, false, null],
    ['new PIN not six digits', { nouveauPin: '22222a', confirmationPin: '22222a' }, true, 'Votre nouveau PIN personnel doit comporter exactement 6 chiffres.'],
    ['PIN confirmation differs', { confirmationPin: '222223' }, true, 'La confirmation du nouveau PIN ne correspond pas.'],
    ['same PIN as the initial one', { nouveauPin: '111111', confirmationPin: '111111' }, true, 'Choisissez un PIN personnel différent du PIN initial.'],
  ])('%s', (_cas, patch, attendu, message) => {
    expect(checkFirstAccess({ ...SAISIE, ...patch }, attendu)).toBe(message);
  });
});

describe('login request', () => {
  const SEL = 'ab'.repeat(16);
  const base = { identifiant: '  Awa ', pin: '111111', motDePasse: 'initial1', selHex: SEL, codeInvite: '004207', nouveauPin: '', nouveauMdp: '', deviceLabel: 'iPhone / iPad' };
  const nouveauSel = () => 'cd'.repeat(16);

  it.each<[string, Partial<typeof base>, Corps]>([
    [
      'PIN and password with the current salt, nothing new',
      {},
      { pin_hash_hex: `h(111111|${SEL})`, mot_de_passe_hash_hex: `h(initial1|${SEL})`, nouveau_sel_hex: '', nouveau_pin_hash_hex: '', nouveau_mdp_hash_hex: '' },
    ],
    ['no password given: empty hash', { motDePasse: '' }, { pin_hash_hex: `h(111111|${SEL})`, mot_de_passe_hash_hex: '', nouveau_sel_hex: '' }],
    [
      'new PIN and password: new salt for both',
      { nouveauPin: '222222', nouveauMdp: 'personnel' },
      { nouveau_sel_hex: 'cd'.repeat(16), nouveau_pin_hash_hex: `h(222222|${'cd'.repeat(16)})`, nouveau_mdp_hash_hex: `h(personnel|${'cd'.repeat(16)})` },
    ],
    ['new PIN, new password too short', { nouveauPin: '222222', nouveauMdp: 'court' }, { nouveau_sel_hex: 'cd'.repeat(16), nouveau_pin_hash_hex: `h(222222|${'cd'.repeat(16)})`, nouveau_mdp_hash_hex: '' }],
    ['new PIN not six digits: nothing new', { nouveauPin: '22222', nouveauMdp: 'personnel' }, { nouveau_sel_hex: '', nouveau_pin_hash_hex: '', nouveau_mdp_hash_hex: '' }],
  ])('%s', async (_cas, patch, attendu) => {
    const corps = await requeteLogin({ ...base, ...patch }, marque, nouveauSel);
    expect(corps).toMatchObject({ identifiant: 'awa', code_invite: '004207', device_label: 'iPhone / iPad', ...attendu });
    expect(Object.keys(corps).sort()).toEqual(
      ['code_invite', 'device_label', 'identifiant', 'mot_de_passe_hash_hex', 'nouveau_mdp_hash_hex', 'nouveau_pin_hash_hex', 'nouveau_sel_hex', 'pin_hash_hex'].sort(),
    );
  });

  it('the hashes are PBKDF2-HMAC-SHA-256 as Node computes them', async () => {
    const nodeHash = (s: string, sel: string) => pbkdf2Sync(s, Buffer.from(sel, 'hex'), 500, 32, 'sha256').toString('hex');
    const c = await requeteLogin({ ...base, nouveauPin: '222222', nouveauMdp: 'personnel' }, deriveurParallele(500, () => null), nouveauSel);
    expect([c.pin_hash_hex, c.mot_de_passe_hash_hex, c.nouveau_pin_hash_hex, c.nouveau_mdp_hash_hex]).toEqual([
      nodeHash('111111', SEL),
      nodeHash('initial1', SEL),
      nodeHash('222222', 'cd'.repeat(16)),
      nodeHash('personnel', 'cd'.repeat(16)),
    ]);
  });

  it('draws a fresh 16-byte salt by default', async () => {
    const a = await requeteLogin({ ...base, nouveauPin: '222222', nouveauMdp: 'personnel' }, marque);
    const b = await requeteLogin({ ...base, nouveauPin: '222222', nouveauMdp: 'personnel' }, marque);
    expect(a.nouveau_sel_hex).toMatch(/^[0-9a-f]{32}$/);
    expect(a.nouveau_sel_hex).not.toBe(b.nouveau_sel_hex);
  });
});

describe('login steps', () => {
  const SEL = 'ab'.repeat(16);
  const connu = (o: Partial<CompteInvite> = {}): CompteInvite => ({ identifiant: 'awa', nom: 'Awa', selHex: SEL, motDePasseAttendu: true, premierAcces: false, codeUtilise: '', ...o });
  const accepte = ok({ ok: true, token: 't'.repeat(64), compte: { id: 'c1', identifiant: 'awa' }, structure: { nomOrganisme: 'Ferme' }, revision: 4 });
  const vide = { nouveauMdp: '', confirmationMdp: '', nouveauPin: '', confirmationPin: '' };

  it.each<[string, Partial<SaisieConnexion>, CompteInvite | null, Parameters<typeof client>[0], Record<string, unknown>]>([
    ['empty identifiant', { identifiant: '  ' }, null, {}, { etat: 'erreur', erreur: 'Saisissez votre identifiant collaborateur.' }],
    ['PIN of five digits', { pin: '11111' }, null, {}, { etat: 'erreur', erreur: 'Saisissez votre code PIN à 6 chiffres.' }],
    ['salt route: unknown account', vide, null, { sel: ok({ ok: false, erreur: "Identifiant collaborateur introuvable sur l'appareil maître." }, 404) }, { etat: 'erreur', erreur: "Identifiant collaborateur introuvable sur l'appareil maître." }],
    ['salt route: no reason', vide, null, { sel: ok({ ok: true }) }, { etat: 'erreur', erreur: "Compte collaborateur introuvable sur l'appareil maître." }],
    ['salt route: network', vide, null, {}, { etat: 'erreur', erreur: "Erreur de communication avec l'appareil maître sur le Wi-Fi local." }],
    [
      'salt route finds a first access with the block empty',
      vide,
      null,
      { sel: ok({ ok: true, sel_hex: SEL, a_mot_de_passe: true, premier_acces: true }) },
      { etat: 'premier-acces', info: 'Premier accès détecté : définissez votre nouveau mot de passe personnel et votre nouveau PIN à 6 chiffres ci-dessous.' },
    ],
    ['password expected but empty', { ...vide, motDePasse: '' }, connu(), {}, { etat: 'erreur', erreur: 'Saisissez votre mot de passe.' }],
    ['first-access rule broken', { confirmationPin: '999999' }, connu({ premierAcces: true }), {}, { etat: 'erreur', erreur: 'La confirmation du nouveau PIN ne correspond pas.' }],
    ['server refuses', vide, connu(), { login: ok({ ok: false, erreur: 'Code PIN incorrect.' }, 401) }, { etat: 'erreur', erreur: 'Code PIN incorrect.' }],
    ['server answer without a token', vide, connu(), { login: ok({ ok: true, compte: {} }) }, { etat: 'erreur', erreur: "Connexion refusée par l'appareil maître." }],
    ['network on login', vide, connu(), {}, { etat: 'erreur', erreur: "Erreur de communication avec l'appareil maître sur le Wi-Fi local." }],
    [
      'success',
      vide,
      connu(),
      { login: accepte },
      { etat: 'connecte', connexion: { token: 't'.repeat(64), compte: { id: 'c1', identifiant: 'awa' }, structure: { nomOrganisme: 'Ferme' }, revision: 4 } },
    ],
  ])('%s', async (_cas, patch, c0, reponses, attendu) => {
    const c = client(reponses);
    const r = await connectToOwner(c, marque, { ...SAISIE, ...patch }, c0, 'Ordinateur Windows');
    expect(r).toMatchObject(attendu);
  });

  it('first access through the salt route with the block filled sends the three new values and no code', async () => {
    const c = client({ sel: ok({ ok: true, sel_hex: SEL, a_mot_de_passe: true, premier_acces: true }), login: ok({ ok: true, token: 'x', compte: {} }) });
    const r = await connectToOwner(c, marque, { ...SAISIE, identifiant: ' AWA ' }, null, 'Ordinateur Mac');
    expect(r.etat).toBe('connecte');
    expect(c.sel).toHaveBeenCalledWith('awa');
    const corps = c.login.mock.calls[0][0];
    expect(corps).toMatchObject({ identifiant: 'awa', code_invite: '', device_label: 'Ordinateur Mac', pin_hash_hex: `h(111111|${SEL})`, mot_de_passe_hash_hex: `h(initial1|${SEL})` });
    expect(corps.nouveau_sel_hex).toMatch(/^[0-9a-f]{32}$/);
    expect(corps.nouveau_pin_hash_hex).toBe(`h(222222|${corps.nouveau_sel_hex})`);
    expect(corps.nouveau_mdp_hash_hex).toBe(`h(personnel|${corps.nouveau_sel_hex})`);
  });

  it('a known account (from the invitation) skips the salt route and sends the code used', async () => {
    const c = client({ login: ok({ ok: true, token: 'x', compte: {} }) });
    await connectToOwner(c, marque, { ...SAISIE, motDePasse: '', ...{ nouveauMdp: '', nouveauPin: '' } }, connu({ motDePasseAttendu: false, codeUtilise: '004207' }), 'X');
    expect(c.sel).not.toHaveBeenCalled();
    expect(c.login.mock.calls[0][0]).toMatchObject({ code_invite: '004207', mot_de_passe_hash_hex: '', nouveau_sel_hex: '' });
  });

  it('outside first access, a filled block is not sent', async () => {
    const c = client({ login: ok({ ok: true, token: 'x', compte: {} }) });
    await connectToOwner(c, marque, SAISIE, connu(), 'X');
    expect(c.login.mock.calls[0][0]).toMatchObject({ nouveau_sel_hex: '', nouveau_pin_hash_hex: '', nouveau_mdp_hash_hex: '' });
  });
});
