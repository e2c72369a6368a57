import { pbkdf2Sync } from 'node:crypto';
import { getDb, TABLES } from '../core/db';
import { freshDatabase } from '../core/dbTestUtil';
import { verify, type EntreeJournal } from '../core/journal';
import type { Compte } from '../security/accounts';
import { readInvitations } from '../security/invitationStore';
import { createInvitation, type Invitation } from '../security/invitations';
import { toggleActive, createCollaborator, reinviter, confirmCode, refusSaisie, type SaisieCollaborateur } from './team';

const T0 = Date.UTC(2026, 10, 28, 9, 15, 0, 0);
const BASE = 'http://192.168.1.34:47820/';

const proprietaire: Compte = {
  id: 'p-1',
  identifiant: 'Admin',
  nom_affiche: 'Admin',
  nom_complet: 'Jean Mabiala',
  role: 'proprietaire',
  sel_hex: '00'.repeat(16),
  pin_hash_hex: '11'.repeat(32),
  actif: true,
  cree_le: '2026-11-01T08:00:00.000Z',
};

const saisie = (s: Partial<SaisieCollaborateur> = {}): SaisieCollaborateur => ({
  nomComplet: ' Awa Kouassi ',
  identifiant: '  Awa.K ',
  motDePasse: 'bassin1',
  pin: '004207',
  role: 'gestionnaire',
  telephoneWhatsapp: ' +242 06 111 22 33 ',
  ...s,
});

async function journal(): Promise<Pick<EntreeJournal, 'utilisateur' | 'action' | 'cible' | 'details'>[]> {
  const all = (await (await getDb()).getAllFromIndex(TABLES.journal, 'horodatage')) as EntreeJournal[];
  return all.map(({ utilisateur, action, cible, details }) => ({ utilisateur, action, cible, details }));
}

async function comptes(): Promise<Compte[]> {
  return (await (await getDb()).getAll(TABLES.comptes)) as Compte[];
}

beforeEach(async () => {
  await freshDatabase();
  await (await getDb()).put(TABLES.comptes, proprietaire);
});

const hash = (secret: string, sel: string) => pbkdf2Sync(secret, Buffer.from(sel, 'hex'), 600_000, 32, 'sha256').toString('hex');

describe('createCollaborator', () => {
  const COMBINE = "Saisissez le nom complet, l'identifiant, un mot de passe initial (6 caractères min.) et un PIN initial à 6 chiffres.";
  test.each([
    ['blank full name', { nomComplet: '   ' }, COMBINE],
    ['blank identifiant', { identifiant: ' \t ' }, COMBINE],
    ['5-character password, all else filled', { motDePasse: 'abcde' }, COMBINE],
    ['password of 5 characters and a blank', { motDePasse: 'abcd ' }, COMBINE],
    ['PIN of 5 digits', { pin: '12345' }, COMBINE],
    ['PIN with a letter', { pin: '12345a' }, COMBINE],
    ["the owner's identifiant in another case", { identifiant: ' ADMIN ' }, 'Cet identifiant existe déjà sur cet appareil.'],
    ['a full name of 61 letters', { nomComplet: 'A'.repeat(61) }, 'Le nom complet ne peut pas dépasser 60 caractères (61 saisis) : raccourcissez-le.'],
    ['a full name of 306 letters', { nomComplet: ` ${'é'.repeat(306)} ` }, 'Le nom complet ne peut pas dépasser 60 caractères (306 saisis) : raccourcissez-le.'],
  ])('refuses %s and writes nothing', async (_l, s, message) => {
    const r = await createCollaborator(saisie(s), [proprietaire], { utilisateur: 'Admin', base: BASE, invitations: [] });
    expect(r).toEqual({ ok: false, message });
    expect(await comptes()).toEqual([proprietaire]);
    expect((await readInvitations()).invitations).toBeNull();
    expect(await journal()).toEqual([]);
  });

  test('a full name of exactly 60 characters, blanks around it, is accepted', () => {
    expect(refusSaisie(saisie({ nomComplet: `  ${'Ç'.repeat(60)}  ` }), [proprietaire])).toBeNull();
  });

  test('Awa.K with blanks is stored as awa.k with both hashes under one salt; AWA.K is then refused', async () => {
    const r = await createCollaborator(saisie(), [proprietaire], { utilisateur: 'Admin', base: BASE, invitations: [], maintenantMs: T0, tirage: () => 4207 });
    expect(r).toMatchObject({ ok: true, message: 'Collaborateur créé (premier accès protégé). Invitation 004207 valable 15 minutes prête.' });
    if (!r.ok) return;
    const c = r.compte;
    expect(c).toMatchObject({
      identifiant: 'awa.k',
      nom_affiche: 'awa.k',
      nom_complet: 'Awa Kouassi',
      role: 'gestionnaire',
      actif: true,
      premier_acces: true,
      telephone_whatsapp: '+242 06 111 22 33',
      cree_le: '2026-11-28T09:15:00.000Z',
    });
    expect(c.sel_hex).toMatch(/^[0-9a-f]{32}$/);
    expect(c.pin_hash_hex).toBe(hash('004207', c.sel_hex));
    expect(c.mot_de_passe_hash_hex).toBe(hash('bassin1', c.sel_hex));
    expect(await comptes()).toContainEqual(c);

    expect(r.invitation).toMatchObject({
      code: '004207',
      collaborateur_id: c.id,
      identifiant: 'awa.k',
      nom_complet: 'Awa Kouassi',
      telephone_whatsapp: '+242 06 111 22 33',
      lien_local: 'http://192.168.1.34:47820/rejoindre-equipe?invite=004207',
      statut: 'active',
    });
    expect((await readInvitations()).invitations).toEqual([r.invitation]);
    expect(await journal()).toEqual([{ utilisateur: 'Admin', action: 'AJOUT_COLLABORATEUR', cible: 'awa.k', details: 'gestionnaire' }]);
    expect((await verify()).intact).toBe(true);

    const again = await createCollaborator(saisie({ identifiant: 'AWA.K' }), await comptes(), { utilisateur: 'Admin', base: BASE, invitations: r.invitations });
    expect(again).toEqual({ ok: false, message: 'Cet identifiant existe déjà sur cet appareil.' });
  });

  test('an account list gone stale does not let a twin through', async () => {
    await createCollaborator(saisie(), [proprietaire], { utilisateur: 'Admin', base: BASE, invitations: [] });
    const r = await createCollaborator(saisie({ identifiant: 'awa.k' }), [proprietaire], { utilisateur: 'Admin', base: BASE, invitations: [] });
    expect(r).toEqual({ ok: false, message: 'Cet identifiant existe déjà sur cet appareil.' });
    expect((await comptes()).filter((c) => c.identifiant === 'awa.k')).toHaveLength(1);
  });

  test("the owner's role cannot be given", async () => {
    const r = await createCollaborator(saisie({ role: 'proprietaire' }), [proprietaire], { utilisateur: 'Admin', base: BASE, invitations: [] });
    expect(r.ok && r.compte.role).toBe('lecteur');
  });
});

const collaborateur: Compte = {
  ...proprietaire,
  id: 'c-1',
  identifiant: 'awa.k',
  nom_affiche: 'awa.k',
  nom_complet: 'Awa Kouassi',
  role: 'gestionnaire',
  premier_acces: true,
  telephone_whatsapp: '',
};

describe('reinviter', () => {
  test('a new invitation at the head; earlier ones untouched; 31 keep the 30 newest', async () => {
    let invitations: Invitation[] = [];
    let n = 0;
    const codes: string[] = [];
    for (let i = 0; i < 31; i++) {
      const r = await reinviter(collaborateur, { utilisateur: 'Admin', base: BASE, invitations, maintenantMs: T0, tirage: () => ++n });
      if (!r.ok) throw new Error(r.message);
      expect(r.message).toBe(`Nouvelle invitation 15 minutes générée pour Awa Kouassi : code ${r.invitation.code}.`);
      expect(r.invitations.slice(1)).toEqual(invitations.slice(0, 29));
      invitations = r.invitations;
      codes.push(r.invitation.code);
    }
    expect(invitations.map((i) => i.code)).toEqual(codes.slice(1).reverse());
    expect((await readInvitations()).invitations).toEqual(invitations);
    expect(invitations[0].telephone_whatsapp).toBe('');
    expect(await confirmCode(codes[0], invitations, T0)).toEqual({
      ok: false,
      message: "Aucun code d'invitation correspondant trouvé sur cet appareil maître.",
    });
    expect((await confirmCode(codes[30], invitations, T0)).ok).toBe(true);
  });
});

describe('confirmCode', () => {
  const inv = createInvitation({ collaborateurId: 'c-1', identifiant: 'awa.k', nomComplet: 'Awa Kouassi', telephoneWhatsapp: '', base: BASE }, T0, () => 4207);
  const autre = createInvitation({ collaborateurId: 'c-2', identifiant: 'paul', nomComplet: 'Paul', telephoneWhatsapp: '', base: BASE }, T0, () => 555);

  test.each([
    ['empty', '', "Saisissez le code d'invitation à 6 chiffres."],
    ['five digits', '42070', "Saisissez le code d'invitation à 6 chiffres."],
    ['letters', '00420a', "Saisissez le code d'invitation à 6 chiffres."],
    ['unknown', '123456', "Aucun code d'invitation correspondant trouvé sur cet appareil maître."],
  ])('%s code is refused', async (_l, code, message) => {
    expect(await confirmCode(code, [inv], T0)).toEqual({ ok: false, message });
    expect(await journal()).toEqual([]);
  });

  test.each([
    ['at exactly 15 minutes: valid', T0 + 900_000, true],
    ['15 minutes and 1 second: expired', T0 + 901_000, false],
  ])('%s', async (_l, now, ok) => {
    const r = await confirmCode(' 004207 ', [inv], now);
    expect(r.ok).toBe(ok);
    if (!ok) expect(r.message).toBe('Cette invitation de 15 minutes a expiré. Demandez-en une nouvelle au propriétaire.');
  });

  test('a valid code marks every invitation with it consumed, stores and journals; checking again is refused', async () => {
    const ancienne = { ...inv, cree_le: 'x' };
    const r = await confirmCode('004207', [inv, autre, ancienne], T0 + 60_000);
    expect(r).toEqual({
      ok: true,
      message: 'Invitation 004207 vérifiée et validée pour Awa Kouassi (awa.k). Ce collaborateur peut se connecter.',
      invitations: [{ ...inv, statut: 'consommee' }, autre, { ...ancienne, statut: 'consommee' }],
    });
    if (!r.ok) return;
    expect((await readInvitations()).invitations).toEqual(r.invitations);
    expect(await journal()).toEqual([{ utilisateur: 'awa.k', action: 'INVITATION_VALIDEE', cible: '004207', details: '15min_ok' }]);
    expect(await confirmCode('004207', r.invitations, T0 + 60_000)).toEqual({ ok: false, message: 'Cette invitation a déjà été utilisée.' });
  });
});

describe('toggleActive', () => {
  test('revokes then reactivates a gestionnaire with journal entries; the owner is never changed', async () => {
    await (await getDb()).put(TABLES.comptes, collaborateur);
    const r1 = await toggleActive(collaborateur, 'Admin');
    expect(r1).toEqual({ ok: true, message: 'Accès de awa.k révoqué immédiatement.', compte: { ...collaborateur, actif: false }, modifie: true });
    expect(await comptes()).toContainEqual({ ...collaborateur, actif: false });
    const r2 = await toggleActive({ ...collaborateur, actif: false }, 'Admin');
    expect(r2).toMatchObject({ ok: true, message: 'Compte awa.k réactivé.', compte: collaborateur });
    expect(await toggleActive(proprietaire, 'Admin')).toEqual({ ok: true, message: '', compte: proprietaire, modifie: false });
    expect(await comptes()).toContainEqual(proprietaire);
    expect(await journal()).toEqual([
      { utilisateur: 'Admin', action: 'REVOCATION_COLLAB', cible: 'awa.k', details: 'gestionnaire' },
      { utilisateur: 'Admin', action: 'REACTIVATION_COLLAB', cible: 'awa.k', details: 'gestionnaire' },
    ]);
  });
});
