import {
  adresseBase,
  addInvitation,
  codeInvitation,
  completerExpireLeMs,
  createInvitation,
  invitationSigner,
  lienInvitation,
  messageInvitation,
  checkInvitation,
  type Invitation,
} from './invitations';

const POUR = { collaborateurId: 'c-1', identifiant: 'awa.k', nomComplet: 'Awa Kouassi', telephoneWhatsapp: '+242 06 111 22 33', base: 'http://192.168.1.34:47820' };
const T0 = Date.UTC(2026, 10, 28, 9, 15, 2, 123);

describe('invitation code', () => {
  test.each([
    [4207, '004207'],
    [0, '000000'],
    [999_999, '999999'],
    [1_000_000, '000000'],
    [4_294_967_295, '967295'],
  ])('draw %i gives %s', (draw, code) => {
    expect(codeInvitation(() => draw)).toBe(code);
  });

  test('drawn from crypto.getRandomValues as a 32-bit unsigned integer', () => {
    const spy = vi.spyOn(globalThis.crypto, 'getRandomValues').mockImplementation((a) => {
      (a as unknown as Uint8Array).set([0xff, 0xff, 0x10, 0x6f]); // 4 294 905 967
      return a;
    });
    try {
      expect(codeInvitation()).toBe('905967');
      expect(spy).toHaveBeenCalled();
    } finally {
      spy.mockRestore();
    }
  });
});

describe('links', () => {
  test.each([
    ['http://192.168.1.34:47820', 'http://192.168.1.34:47820/rejoindre-equipe?invite=004207'],
    ['http://192.168.1.34:47820/', 'http://192.168.1.34:47820/rejoindre-equipe?invite=004207'],
    ['http://192.168.1.34:47820///', 'http://192.168.1.34:47820/rejoindre-equipe?invite=004207'],
    ['', '/rejoindre-equipe?invite=004207'],
  ])('base %j', (base, lien) => {
    expect(lienInvitation(base, '004207')).toBe(lien);
  });

  test.each([
    ['running server', { actif: true, url_base: 'http://10.0.0.5:47821' }, { origin: 'http://127.0.0.1:5173', href: 'http://127.0.0.1:5173/?x=1' }, 'http://10.0.0.5:47821'],
    ['stopped server: the page', { actif: false, url_base: 'http://10.0.0.5:47821' }, { origin: 'http://127.0.0.1:5173', href: 'http://127.0.0.1:5173/' }, 'http://127.0.0.1:5173'],
    ['running without address', { actif: true, url_base: '' }, { origin: 'http://127.0.0.1:5173', href: 'http://127.0.0.1:5173/' }, 'http://127.0.0.1:5173'],
    ['page without origin', { actif: false, url_base: '' }, { origin: 'null', href: 'file:///app/index.html?e2e=1#x' }, 'file:///app/index.html'],
  ])('base address: %s', (_l, serveur, page, base) => {
    expect(adresseBase(serveur, page)).toBe(base);
  });
});

describe('createInvitation', () => {
  test('six digits, 15 minutes, active, the link on the base', () => {
    const inv = createInvitation({ ...POUR, base: 'http://192.168.1.34:47820/' }, T0, () => 4207);
    expect(inv).toEqual({
      code: '004207',
      collaborateur_id: 'c-1',
      identifiant: 'awa.k',
      nom_complet: 'Awa Kouassi',
      telephone_whatsapp: '+242 06 111 22 33',
      lien_local: 'http://192.168.1.34:47820/rejoindre-equipe?invite=004207',
      cree_le: '2026-11-28T09:15:02.123Z',
      expire_le: '2026-11-28T09:30:02.123Z',
      expire_le_ms: T0 + 900_000,
      statut: 'active',
    });
  });
});

describe('checkInvitation', () => {
  const inv = createInvitation(POUR, T0, () => 1);
  test.each([
    ['just created', inv, T0, null],
    ['at exactly 15 minutes', inv, T0 + 900_000, null],
    ['15 minutes and 1 second', inv, T0 + 901_000, 'Cette invitation de 15 minutes a expiré. Demandez-en une nouvelle au propriétaire.'],
    ['15 minutes and 1 ms', inv, T0 + 900_001, 'Cette invitation de 15 minutes a expiré. Demandez-en une nouvelle au propriétaire.'],
    ['consumed', { ...inv, statut: 'consommee' }, T0, 'Cette invitation a déjà été utilisée.'],
    ['consumed and expired: consumed wins', { ...inv, statut: 'consommee' }, T0 + 3_600_000, 'Cette invitation a déjà été utilisée.'],
    ['reserved by the server, still running', { ...inv, statut: 'reservee' }, T0, null],
    ['unreadable expiry', { ...inv, expire_le: 'demain' }, T0, 'Cette invitation de 15 minutes a expiré. Demandez-en une nouvelle au propriétaire.'],
  ])('%s', (_l, invitation, now, raison) => {
    expect(checkInvitation(invitation, now)).toEqual(raison === null ? { valide: true } : { valide: false, raison });
  });
});

describe('the list', () => {
  test('newest first, 31 added keep the 30 newest', () => {
    let liste: Invitation[] = [];
    for (let i = 0; i < 31; i++) liste = addInvitation(liste, createInvitation(POUR, T0 + i, () => i));
    expect(liste).toHaveLength(30);
    expect(liste[0].code).toBe('000030');
    expect(liste[29].code).toBe('000001');
    expect(liste.some((x) => x.code === '000000')).toBe(false);
  });

  test.each([
    ['kept when present', { expire_le: '2026-11-28T09:30:02.123Z', expire_le_ms: 5 }, 5],
    ['filled from expire_le', { expire_le: '2026-11-28T09:30:02.123Z' }, Date.UTC(2026, 10, 28, 9, 30, 2, 123)],
    ['left out when unreadable', { expire_le: 'x' }, undefined],
  ])('expire_le_ms %s', (_l, inv, ms) => {
    expect(completerExpireLeMs(inv as Partial<Invitation>).expire_le_ms).toBe(ms);
  });
});

describe('messageInvitation', () => {
  // local 14:20 → expires at 14:35 local, whatever the machine's zone
  const local = new Date(2026, 10, 28, 14, 20, 0).getTime();
  const inv = createInvitation(POUR, local, () => 4207);

  test('the 18 lines', () => {
    const lignes = messageInvitation('VELDRA Ondivo', inv, 'Ferme-WiFi', 'Jean Mabiala').split('\n');
    expect(lignes).toEqual([
      "*VELDRA | Invitation à rejoindre l'équipe*",
      '',
      'Bonjour *Awa Kouassi*,',
      '',
      'Votre accès collaborateur à *VELDRA Ondivo* est prêt.',
      '',
      "*1. Rejoignez le Wi-Fi de l'équipe*",
      "Connectez votre appareil à Ferme-WiFi. L'appareil maître doit être allumé et le partage local actif.",
      '',
      '*2. Ouvrez votre invitation*',
      'http://192.168.1.34:47820/rejoindre-equipe?invite=004207',
      "Code d'invitation : *004207*",
      "Valable jusqu'à *14:35*, soit 15 minutes après sa génération.",
      '',
      '*3. Connectez-vous à votre compte*',
      "Sur « Rejoindre l'équipe », saisissez le code d'invitation. Sur « Connexion collaborateur », utilisez votre identifiant *awa.k*, votre mot de passe et votre PIN personnel à six chiffres.",
      '',
      'Si votre invitation a expiré, demandez-en une nouvelle à Jean Mabiala.',
    ]);
  });

  test.each(['', '   '])('Wi-Fi name %j names the team network', (nom) => {
    const lignes = messageInvitation('VELDRA Ondivo', inv, nom, 'Jean').split('\n');
    expect(lignes).toHaveLength(18);
    expect(lignes[7]).toBe("Connectez votre appareil à le réseau Wi-Fi de l'équipe. L'appareil maître doit être allumé et le partage local actif.");
  });

  test('hours and minutes take two digits', () => {
    const matin = createInvitation(POUR, new Date(2026, 0, 5, 8, 1, 0).getTime(), () => 1);
    expect(messageInvitation('X', matin, 'W', 'P').split('\n')[12]).toBe("Valable jusqu'à *08:16*, soit 15 minutes après sa génération.");
  });
});

describe('invitationSigner', () => {
  // At first start an owner who leaves the signatory empty gets the login as full name.
  test.each([
    ['a real full name', { identifiant: 'proprietaire', nom_complet: 'Jean Mabiala' }, 'Ferme Kaba', 'Jean Mabiala'],
    ['the login copied as full name', { identifiant: 'proprietaire', nom_complet: 'proprietaire' }, 'Ferme Kaba', 'Ferme Kaba'],
    ['the login in other case and blanks', { identifiant: 'Admin', nom_complet: ' admin ' }, ' Ferme Kaba ', 'Ferme Kaba'],
    ['an empty full name', { identifiant: 'proprietaire', nom_complet: '' }, 'Ferme Kaba', 'Ferme Kaba'],
    ['no organisation name either', { identifiant: 'proprietaire', nom_complet: 'proprietaire' }, '  ', 'proprietaire'],
  ])('%s', (_cas, compte, organisme, attendu) => {
    expect(invitationSigner(compte, organisme)).toBe(attendu);
  });
});
