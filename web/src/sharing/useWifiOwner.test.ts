import { act, renderHook } from '@testing-library/react';
import { getDb, TABLES } from '../core/db';
import { freshDatabase } from '../core/dbTestUtil';
import { structureParDefaut } from '../core/identity';
import { writeInvitations } from '../security/invitationStore';
import { createInvitation } from '../security/invitations';
import { PAS_ACTIVITE_MS, useWifiOwner } from './useWifiOwner';
import { CLE_MUTATIONS_EN_ATTENTE } from './pending';
import { FauxHoteWifi } from './testHost';

const structure = structureParDefaut();
const op = (id: string) => ({ op_uuid: `op-${id}`, type: 'upsert', table: 'ventes_piscicoles', record: { id }, utilisateur: 'awa.k' });
const tirages = (h: FauxHoteWifi) => h.appels.filter((c) => c === 'tirer_mutations_wifi').length;

beforeEach(async () => {
  await freshDatabase();
  vi.useFakeTimers({ toFake: ['setInterval', 'clearInterval'] });
});
afterEach(() => {
  vi.useRealTimers();
  FauxHoteWifi.retirer();
});

describe('useWifiOwner', () => {
  test('start-up: stored invitations, the status fetched once, leftover writes applied and counted', async () => {
    const inv = createInvitation({ collaborateurId: 'c', identifiant: 'c', nomComplet: 'C', telephoneWhatsapp: '', base: '' }, 0, () => 1);
    await writeInvitations([inv]);
    await (await getDb()).put(TABLES.meta, { cle: CLE_MUTATIONS_EN_ATTENTE, valeur: [op('v1')] });
    const hote = new FauxHoteWifi().installer();
    hote.actif = true;
    const recount = vi.fn(async () => {});
    const { result } = renderHook(() => useWifiOwner({ pret: true, structure, recompter: recount }));
    await vi.waitFor(() => expect(result.current.statut.actif).toBe(true));
    await vi.waitFor(() => expect(recount).toHaveBeenCalled());
    expect(result.current.invitations).toEqual([inv]);
    expect(hote.appels.filter((c) => c === 'etat_serveur_wifi')).toHaveLength(1);
    expect(await (await getDb()).get('ventes_piscicoles', 'v1')).toMatchObject({ id: 'v1' });
  });

  test('every 2 seconds while the server runs: pull, apply, sessions followed; nothing once stopped', async () => {
    const hote = new FauxHoteWifi().installer();
    const recount = vi.fn(async () => {});
    const { result } = renderHook(() => useWifiOwner({ pret: true, structure, recompter: recount }));
    await vi.waitFor(() => expect(hote.appels).toContain('etat_serveur_wifi'));
    await act(() => vi.advanceTimersByTimeAsync(4000));
    expect(tirages(hote)).toBe(0);

    await act(async () => {
      await result.current.basculer('Admin');
    });
    expect(result.current.statut.actif).toBe(true);
    hote.file = [op('v2')];
    hote.sessions = [{ token: 't', compte_id: 'c', identifiant: 'awa.k', nom_complet: 'Awa', role: 'operateur', device_label: 'X', cree_le_ms: 0, derniere_activite_ms: 0, expire_le_ms: 0, revoquee: false }];
    await act(() => vi.advanceTimersByTimeAsync(2000));
    await vi.waitFor(() => expect(result.current.statut.sessions).toHaveLength(1));
    expect(recount).toHaveBeenCalled();
    expect(await (await getDb()).get('ventes_piscicoles', 'v2')).toMatchObject({ id: 'v2' });

    await act(async () => {
      await result.current.basculer('Admin');
    });
    expect(result.current.statut.actif).toBe(false);
    const avant = tirages(hote);
    await act(() => vi.advanceTimersByTimeAsync(6000));
    await act(() => result.current.echangerMaintenant());
    expect(tirages(hote)).toBe(avant);
  });

  test('exchanges that bring nothing new leave the state alone; a real change is followed', async () => {
    const hote = new FauxHoteWifi().installer();
    const session = { token: 't', compte_id: 'c', identifiant: 'awa.k', nom_complet: 'Awa', role: 'operateur', device_label: 'X', cree_le_ms: 0, derniere_activite_ms: 1_000, expire_le_ms: 0, revoquee: false };
    hote.sessions = [session];
    hote.refus = { 'awa.k': 1 };
    let rendus = 0;
    const { result } = renderHook(() => {
      rendus++;
      return useWifiOwner({ pret: true, structure, recompter: async () => {} });
    });
    await vi.waitFor(() => expect(hote.appels).toContain('etat_serveur_wifi'));
    await act(async () => {
      await result.current.basculer('Admin');
    });
    await act(() => result.current.echangerMaintenant());
    expect(result.current.statut.sessions).toEqual([session]);

    const statut = result.current.statut;
    const refus = result.current.refus;
    const avant = rendus;
    // the collaborator keeps working: its last activity moves by a few seconds each time
    for (let i = 1; i <= 5; i++) {
      hote.sessions = [{ ...session, derniere_activite_ms: 1_000 + i * 2_000 }];
      hote.refus = { 'awa.k': 1 };
      await act(() => result.current.echangerMaintenant());
    }
    expect(tirages(hote)).toBeGreaterThanOrEqual(6);
    expect(rendus).toBe(avant);
    expect(result.current.statut).toBe(statut);
    expect(result.current.refus).toBe(refus);

    hote.sessions = [{ ...session, derniere_activite_ms: 1_000 + PAS_ACTIVITE_MS }];
    await act(() => result.current.echangerMaintenant());
    expect(result.current.statut.sessions[0].derniere_activite_ms).toBe(1_000 + PAS_ACTIVITE_MS);
    hote.sessions = [];
    hote.refus = { 'awa.k': 2 };
    await act(() => result.current.echangerMaintenant());
    expect(result.current.statut.sessions).toEqual([]);
    expect(result.current.refus).toEqual({ 'awa.k': 2 });
  });

  test('without a native host: no status asked, no exchange', async () => {
    const { result } = renderHook(() => useWifiOwner({ pret: true, structure, recompter: async () => {} }));
    await act(() => vi.advanceTimersByTimeAsync(4000));
    await act(() => result.current.echangerMaintenant());
    expect(result.current.statut.actif).toBe(false);
  });
});
