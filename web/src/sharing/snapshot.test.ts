import { getDb, TABLES } from '../core/db';
import { freshDatabase } from '../core/dbTestUtil';
import { deleteGroup, upsert } from '../core/records';
import { mergeTombstones } from '../core/tombstones';
import { saveStructure, structureParDefaut } from '../core/identity';
import { writeInvitations } from '../security/invitationStore';
import { createInvitation, type Invitation } from '../security/invitations';
import { buildSnapshot, empreinteSnapshot, type SourcesMemoire } from './snapshot';

const inv = createInvitation({ collaborateurId: 'c-1', identifiant: 'awa.k', nomComplet: 'Awa', telephoneWhatsapp: '', base: 'http://x' }, Date.UTC(2026, 10, 28, 9, 0), () => 4207);
const sansMs = (() => {
  const { expire_le_ms: _ms, ...reste } = inv;
  return reste as Invitation;
})();
const memoire = (s: Partial<SourcesMemoire> = {}): SourcesMemoire => ({ invitations: [], structure: { ...structureParDefaut(), nomOrganisme: 'En mémoire' }, ...s });
const compte = { id: 'c-1', identifiant: 'awa.k', role: 'operateur', sel_hex: 'ab', pin_hash_hex: 'cd', mot_de_passe_hash_hex: 'ef', actif: true };

beforeEach(freshDatabase);

describe('buildSnapshot', () => {
  test('keys in order; no training records; accounts with hashes; expire_le_ms filled; markers; stored identity over defaults', async () => {
    const vente = await upsert('ventes_piscicoles', { id: 'v1', nom_client: 'Maman Solange' }, 'admin');
    await upsert('ventes_piscicoles', { id: 'v2', nom_client: 'Formation' }, 'admin', true);
    await upsert('stocks_piscicoles', { id: 's1' }, 'admin');
    await deleteGroup('stocks_piscicoles', ['s1'], 'admin');
    await (await getDb()).put(TABLES.comptes, compte);
    await writeInvitations([sansMs]);
    await saveStructure({ ...structureParDefaut(), nomOrganisme: 'Ferme de Kintélé', devise: undefined as unknown as string }, 'admin');

    const snap = JSON.parse((await buildSnapshot(memoire())).json);
    expect(Object.keys(snap)).toEqual(['app_nom', 'app_version', 'identifiant_paquet', 'structure', 'comptes', 'invitations', 'tables', 'tombstones']);
    expect(snap).toMatchObject({ app_nom: 'VELDRA Ondivo', app_version: '1.0.1', identifiant_paquet: 'com.veldra.ondivo' });
    expect(snap.structure).toMatchObject({ nomOrganisme: 'Ferme de Kintélé', devise: 'FCFA' });
    expect(snap.comptes).toEqual([compte]);
    expect(snap.invitations).toEqual([{ ...sansMs, expire_le_ms: inv.expire_le_ms }]);
    expect(Object.keys(snap.tables)).toEqual(['ventes_piscicoles', 'etangs_bassins', 'stocks_piscicoles', 'clients_partenaires', 'caisse_piscicole']);
    expect(snap.tables.ventes_piscicoles).toEqual([vente.ok && vente.enregistrement]);
    expect(snap.tables.stocks_piscicoles).toEqual([]);
    expect(snap.tombstones).toEqual([expect.objectContaining({ table: 'stocks_piscicoles', id: 's1', deleted_by: 'admin' })]);
  });

  test('nothing stored: the identity and the invitation list held in memory', async () => {
    await (await getDb()).put(TABLES.meta, { cle: 'invitations_equipe', valeur: 'abîmé' });
    const snap = JSON.parse((await buildSnapshot(memoire({ invitations: [sansMs] }))).json);
    expect(snap.structure.nomOrganisme).toBe('En mémoire');
    expect(snap.invitations).toEqual([inv]);
    expect(snap.tombstones).toEqual([]);
  });
});

describe('empreinteSnapshot', () => {
  test('unchanged while nothing changes; moves with records, accounts, invitations, markers and identity', async () => {
    await upsert('ventes_piscicoles', { id: 'v1' }, 'admin');
    const base = await buildSnapshot(memoire());
    let avant = base.empreinte;
    expect(await empreinteSnapshot(memoire())).toBe(avant);

    const changements: [string, () => Promise<unknown>][] = [
      ['record saved', () => upsert('ventes_piscicoles', { id: 'v1', nom_client: 'B' }, 'admin')],
      ['training record saved', () => upsert('etangs_bassins', { id: 'e1' }, 'admin', true)],
      ['record deleted', () => deleteGroup('ventes_piscicoles', ['v1'], 'admin')],
      ['account written', async () => (await getDb()).put(TABLES.comptes, compte)],
      ['account revoked', async () => (await getDb()).put(TABLES.comptes, { ...compte, actif: false })],
      ['invitations stored', () => writeInvitations([inv])],
      ['markers merged', () => mergeTombstones([{ table: 'x', id: 'y', deleted_at: 'z', deleted_by: 'w' }])],
      ['identity saved', () => saveStructure({ ...structureParDefaut(), nomOrganisme: 'Autre' }, 'admin')],
    ];
    for (const [label, change] of changements) {
      await change();
      const apres = await empreinteSnapshot(memoire());
      expect(apres, label).not.toBe(avant);
      expect((await buildSnapshot(memoire())).empreinte, label).toBe(apres);
      avant = apres;
    }
  });
});
