import { getDb, TABLES } from '../core/db';
import { freshDatabase } from '../core/dbTestUtil';
import type { EntreeJournal } from '../core/journal';
import * as records from '../core/records';
import { readTombstones } from '../core/tombstones';
import { structureParDefaut } from '../core/identity';
import type { Compte } from '../security/accounts';
import { readInvitations, writeInvitations } from '../security/invitationStore';
import { createInvitation, type Invitation } from '../security/invitations';
import * as pending from './pending';
import { createWifiExchange } from './exchange';
import type { MutationWifi } from './host';
import { FauxHoteWifi } from './testHost';

vi.mock('../core/records', async (importOriginal) => {
  const actual = await importOriginal<typeof import('../core/records')>();
  return { ...actual, upsert: vi.fn(actual.upsert) };
});
vi.mock('./pending', async (importOriginal) => {
  const actual = await importOriginal<typeof import('./pending')>();
  return { ...actual, receiveReport: vi.fn(actual.receiveReport) };
});

const T = 'ventes_piscicoles';
let hote: FauxHoteWifi;
let invitationsMemoire: Invitation[] = [];
const memoire = () => ({ invitations: invitationsMemoire, structure: structureParDefaut() });

const upsertOp = (id: string, champs: Record<string, unknown> = {}, utilisateur = 'awa.k', op = `op-${id}-${Math.random()}`): MutationWifi => ({
  op_uuid: op,
  type: 'upsert',
  table: T,
  record: { id, op_uuid: op, version_enregistrement: 1, nom_client: 'Maman Solange', ...champs },
  utilisateur,
});
const deleteOp = (id: string, utilisateur = 'awa.k'): MutationWifi => ({ op_uuid: `del-${id}`, type: 'delete', table: T, id, utilisateur });

async function journal(): Promise<Pick<EntreeJournal, 'utilisateur' | 'action' | 'cible' | 'details'>[]> {
  const all = (await (await getDb()).getAllFromIndex(TABLES.journal, 'horodatage')) as EntreeJournal[];
  return all.map(({ utilisateur, action, cible, details }) => ({ utilisateur, action, cible, details }));
}
const actions = async () => (await journal()).map((e) => `${e.action} ${e.utilisateur} ${e.cible.split(':')[0]}`);
const fiches = async () => (await (await getDb()).getAll(T)) as records.Enregistrement[];
const dernierSnapshot = () => JSON.parse(hote.snapshots[hote.snapshots.length - 1]);

beforeEach(async () => {
  await freshDatabase();
  invitationsMemoire = [];
  hote = new FauxHoteWifi().installer();
  hote.actif = true;
});
afterEach(() => {
  FauxHoteWifi.retirer();
  vi.mocked(records.upsert).mockClear();
});

describe('exchange: mutations', () => {
  test('upserts and a delete are written in the collaborator\'s name, then a snapshot with them is pushed', async () => {
    const e = createWifiExchange(memoire);
    hote.file = [upsertOp('v1'), upsertOp('v2', { nom_client: 'Papa Eric' }, ''), upsertOp('v1', { quantite: 40 }, 'awa.k')];
    const r = await e.echanger();
    expect(r).toMatchObject({ ok: true, saute: false, ecrites: 3, pousse: true, comptesMaj: false, invitations: null, sessions: [], revision: 1 });
    expect(await fiches()).toEqual([
      expect.objectContaining({ id: 'v1', nom_client: 'Maman Solange', quantite: 40, version_enregistrement: 2, est_formation: false }),
      expect.objectContaining({ id: 'v2', nom_client: 'Papa Eric', version_enregistrement: 1 }),
    ]);
    expect(await actions()).toEqual([`CREATION awa.k ${T}`, `CREATION collab_wifi ${T}`, `MODIFICATION awa.k ${T}`]);
    expect(dernierSnapshot().tables[T].map((f: { id: string }) => f.id)).toEqual(['v1', 'v2']);

    hote.file = [deleteOp('v2')];
    expect(await e.echanger()).toMatchObject({ ok: true, ecrites: 1, pousse: true });
    expect((await fiches()).map((f) => f.id)).toEqual(['v1']);
    expect((await journal()).at(-1)).toEqual({ utilisateur: 'awa.k', action: 'SUPPRESSION_GROUPEE', cible: T, details: 'nb=1' });
    expect((await readTombstones()).tombstones).toEqual([expect.objectContaining({ table: T, id: 'v2', deleted_by: 'awa.k' })]);
    expect(dernierSnapshot().tombstones).toEqual([expect.objectContaining({ table: T, id: 'v2' })]);
    expect(await pending.readPending()).toEqual([]);
  });

  test.each([
    ['upsert without record', { op_uuid: 'a', type: 'upsert', table: T, utilisateur: 'awa.k' }],
    ['upsert with a list as record', { op_uuid: 'b', type: 'upsert', table: T, record: [], utilisateur: 'awa.k' }],
    ['upsert without table', { op_uuid: 'c', type: 'upsert', record: { id: 'x' }, utilisateur: 'awa.k' }],
    ['delete without id', { op_uuid: 'd', type: 'delete', table: T, utilisateur: 'awa.k' }],
    ['unknown type', { op_uuid: 'e', type: 'vider', table: T, id: 'x', utilisateur: 'awa.k' }],
  ])('%s is skipped', async (_l, m) => {
    hote.file = [m as MutationWifi, upsertOp('v9')];
    const r = await createWifiExchange(memoire).echanger();
    expect(r).toMatchObject({ ok: true, ecrites: 1 });
    expect((await fiches()).map((f) => f.id)).toEqual(['v9']);
    expect(await actions()).toEqual([`CREATION awa.k ${T}`]);
    expect(await pending.readPending()).toEqual([]);
  });

  test.each([['comptes'], ['journal'], ['table_pirate']])('a write to %s is refused and journaled, never applied', async (table) => {
    hote.file = [
      { op_uuid: 'p1', type: 'upsert', table, record: { id: 'x', role: 'proprietaire' }, utilisateur: 'awa.k' },
      { op_uuid: 'p2', type: 'delete', table, id: 'x', utilisateur: '' },
    ];
    const r = await createWifiExchange(memoire).echanger();
    expect(r).toMatchObject({ ok: true, ecrites: 0, pousse: true });
    expect(await journal()).toEqual([
      { utilisateur: 'awa.k', action: 'MUTATION_WIFI_REFUSEE', cible: table, details: 'upsert p1' },
      { utilisateur: 'collab_wifi', action: 'MUTATION_WIFI_REFUSEE', cible: table, details: 'delete p2' },
    ]);
    expect(await (await getDb()).getAll(TABLES.comptes)).toEqual([]);
    expect(await pending.readPending()).toEqual([]);
  });
});

describe('exchange: accounts and invitations from the server', () => {
  const local: Compte = {
    id: 'c-1',
    identifiant: 'awa.k',
    nom_affiche: 'awa.k',
    nom_complet: 'Awa',
    role: 'operateur',
    sel_hex: 'aa',
    pin_hash_hex: 'bb',
    mot_de_passe_hash_hex: 'cc',
    actif: true,
    premier_acces: true,
    cree_le: 'x',
  };
  const autre: Compte = { ...local, id: 'c-2', identifiant: 'paul', premier_acces: false };

  test('a first access brings the personal salt and hashes; a stale copy does not undo a revocation', async () => {
    await (await getDb()).put(TABLES.comptes, local);
    await (await getDb()).put(TABLES.comptes, { ...autre, actif: false });
    hote.comptesMaj = [
      { ...local, sel_hex: 'a2', pin_hash_hex: 'b2', mot_de_passe_hash_hex: 'c2', premier_acces: false },
      { ...autre, actif: true, role: 'gestionnaire' },
      { ...local, id: 'inconnu' },
    ];
    const r = await createWifiExchange(memoire).echanger();
    expect(r).toMatchObject({ ok: true, comptesMaj: true, pousse: true });
    const comptes = (await (await getDb()).getAll(TABLES.comptes)) as Compte[];
    expect(comptes).toEqual([
      { ...local, sel_hex: 'a2', pin_hash_hex: 'b2', mot_de_passe_hash_hex: 'c2', premier_acces: false },
      { ...autre, actif: false },
    ]);
    expect(dernierSnapshot().comptes).toEqual(comptes);
  });

  test('statuses set by the server reach the list; an invitation created meanwhile stays', async () => {
    const pour = { collaborateurId: 'c-1', identifiant: 'awa.k', nomComplet: 'Awa', telephoneWhatsapp: '', base: 'http://x' };
    const a = createInvitation(pour, 1_000, () => 1);
    const b = createInvitation(pour, 2_000, () => 2);
    const c = createInvitation(pour, 3_000, () => 3);
    const nouvelle = createInvitation(pour, 4_000, () => 4);
    await writeInvitations([nouvelle, c, b, { ...a, statut: 'consommee' }]);
    hote.invitationsMaj = [
      { ...c, statut: 'reservee' },
      { ...b, statut: 'expiree' },
      { ...a, statut: 'reservee' },
    ];
    const r = await createWifiExchange(memoire).echanger();
    const attendu = [nouvelle, { ...c, statut: 'reservee' }, { ...b, statut: 'expiree' }, { ...a, statut: 'consommee' }];
    expect(r).toMatchObject({ ok: true, invitations: attendu, pousse: true });
    expect((await readInvitations()).invitations).toEqual(attendu);
    expect(dernierSnapshot().invitations).toEqual(attendu);
  });
});

describe('exchange: idle cost and guard', () => {
  test('an unchanged snapshot is not sent again; a local change is; a training-only change is not', async () => {
    const e = createWifiExchange(memoire);
    expect((await e.echanger()).pousse).toBe(true);
    expect((await e.echanger()).pousse).toBe(false);
    expect((await e.echanger()).pousse).toBe(false);
    await records.upsert(T, { id: 'v1' }, 'admin');
    expect((await e.echanger()).pousse).toBe(true);
    await records.upsert('etangs_bassins', { id: 'f1' }, 'admin', true);
    expect((await e.echanger()).pousse).toBe(false);
    invitationsMemoire = [createInvitation({ collaborateurId: 'c', identifiant: 'c', nomComplet: 'C', telephoneWhatsapp: '', base: '' }, 0, () => 7)];
    expect((await e.echanger()).pousse).toBe(true);
    expect(hote.snapshots).toHaveLength(3);
    expect(dernierSnapshot().invitations).toHaveLength(1);
  });

  test('anything pulled is followed by a push, even when the owner data did not change', async () => {
    const e = createWifiExchange(memoire);
    await e.echanger();
    hote.file = [{ op_uuid: 'p1', type: 'upsert', table: 'table_pirate', record: { id: 'x' }, utilisateur: 'awa.k' }];
    expect((await e.echanger()).pousse).toBe(true);
    hote.invitationsMaj = [];
    expect((await e.echanger()).pousse).toBe(true);
  });

  test('the snapshot recorded at start counts as pushed; forgetting it sends again', async () => {
    const e = createWifiExchange(memoire);
    const { buildSnapshot } = await import('./snapshot');
    e.noterPousse(await buildSnapshot(memoire()));
    expect((await e.echanger()).pousse).toBe(false);
    e.oublierPousse();
    expect((await e.echanger()).pousse).toBe(true);
  });

  test('an exchange asked for while one runs is skipped', async () => {
    const e = createWifiExchange(memoire);
    hote.file = [upsertOp('v1')];
    const [a, b] = await Promise.all([e.echanger(), e.echanger()]);
    expect(a).toMatchObject({ ok: true, saute: false, ecrites: 1 });
    expect(b).toMatchObject({ ok: true, saute: true, ecrites: 0, pousse: false });
    expect(hote.appels.filter((c) => c === 'tirer_mutations_wifi')).toHaveLength(1);
    expect(e.enCours).toBe(false);
    expect((await e.echanger()).saute).toBe(false);
  });

  test('a failed pull ends the exchange silently, nothing pushed; the guard is released', async () => {
    const e = createWifiExchange(memoire);
    hote.echecs.set('tirer_mutations_wifi', 'Serveur arrêté');
    expect(await e.echanger()).toMatchObject({ ok: false, message: 'Serveur arrêté', pousse: false });
    expect(hote.snapshots).toEqual([]);
    expect((await e.echanger()).ok).toBe(true);
  });
});

describe('no collaborator write lost', () => {
  test('a failure after the pull: the written one stays once, the others are applied by the next exchange', async () => {
    const e = createWifiExchange(memoire);
    hote.file = [upsertOp('v1'), upsertOp('v2'), deleteOp('v1'), upsertOp('v3')];
    const { upsert: vraiUpsert } = await vi.importActual<typeof import('../core/records')>('../core/records');
    vi.mocked(records.upsert).mockImplementationOnce(vraiUpsert).mockResolvedValueOnce({ ok: false, message: 'Enregistrement impossible : disque plein' });
    const r1 = await e.echanger();
    expect(r1).toMatchObject({ ok: false, ecrites: 1, pousse: false });
    expect(r1.message).toContain('disque plein');
    expect(hote.file).toEqual([]); // the server will not offer them again
    expect((await pending.readPending()).map((m) => m.op_uuid)).toEqual([expect.stringMatching(/^op-v2-/), 'del-v1', expect.stringMatching(/^op-v3-/)]);
    expect((await fiches()).map((f) => f.id)).toEqual(['v1']);

    const r2 = await e.echanger();
    expect(r2).toMatchObject({ ok: true, ecrites: 3, pousse: true });
    expect((await fiches()).map((f) => f.id)).toEqual(['v2', 'v3']);
    expect(await actions()).toEqual([`CREATION awa.k ${T}`, `CREATION awa.k ${T}`, `SUPPRESSION_GROUPEE awa.k ${T}`, `CREATION awa.k ${T}`]);
    expect(await pending.readPending()).toEqual([]);
  });

  test('stored but not applied (window closed): the next start applies them', async () => {
    const ops = [upsertOp('v1'), deleteOp('v0'), upsertOp('v2')];
    expect((await pending.receiveReport({ mutations: ops, comptes_maj: null, invitations_maj: null }, [])).ok).toBe(true);
    const r = await createWifiExchange(memoire).appliquerReliquat();
    expect(r).toMatchObject({ ok: true, ecrites: 3 });
    expect((await fiches()).map((f) => f.id)).toEqual(['v1', 'v2']);
    expect(hote.appels).toEqual([]);
  });

  test('applied but still listed (crash before it left the list): applying it again writes nothing more', async () => {
    const ops = [upsertOp('v1'), upsertOp('v2'), deleteOp('v2')];
    hote.file = ops;
    await createWifiExchange(memoire).echanger();
    const avant = await journal();
    const fichesAvant = await fiches();
    for (const op of [ops[0], ops[2]]) {
      await (await getDb()).put(TABLES.meta, { cle: pending.CLE_MUTATIONS_EN_ATTENTE, valeur: [op] });
      const r = await createWifiExchange(memoire).appliquerReliquat();
      expect(r, String(op.type)).toMatchObject({ ok: true, ecrites: 0 });
      expect(await journal()).toEqual(avant);
      expect(await fiches()).toEqual(fichesAvant);
      expect(await pending.readPending()).toEqual([]);
    }
  });

  test('storing the pull fails: its mutations and first accesses are kept for the next exchange', async () => {
    const compte = { id: 'c-1', identifiant: 'awa.k', sel_hex: 'aa', pin_hash_hex: 'bb', actif: true, premier_acces: true } as unknown as Compte;
    await (await getDb()).put(TABLES.comptes, compte);
    const e = createWifiExchange(memoire);
    hote.file = [upsertOp('v1'), upsertOp('v2')];
    hote.comptesMaj = [{ ...compte, sel_hex: 'a2', pin_hash_hex: 'b2', premier_acces: false }];
    vi.mocked(pending.receiveReport).mockResolvedValueOnce({ ok: false, message: 'Réception des écritures Wi-Fi impossible : quota', comptesMaj: false, invitations: null });
    expect(await e.echanger()).toMatchObject({ ok: false, ecrites: 0, pousse: false });
    expect(await fiches()).toEqual([]);
    expect(hote.snapshots).toEqual([]);
    hote.file = [upsertOp('v3')];
    expect(await e.echanger()).toMatchObject({ ok: true, ecrites: 3, comptesMaj: true, pousse: true });
    expect((await fiches()).map((f) => f.id)).toEqual(['v1', 'v2', 'v3']);
    expect(await (await getDb()).get(TABLES.comptes, 'c-1')).toMatchObject({ sel_hex: 'a2', pin_hash_hex: 'b2', premier_acces: false });
  });

  test('the same operation pulled twice is listed once', async () => {
    const op = upsertOp('v1');
    expect((await pending.receiveReport({ mutations: [op, op], comptes_maj: null, invitations_maj: null }, [])).ok).toBe(true);
    expect(await pending.readPending()).toEqual([op]);
  });
});
