import { getDb, TABLES } from '../core/db';
import { freshDatabase } from '../core/dbTestUtil';
import type { EntreeJournal } from '../core/journal';
import { structureParDefaut } from '../core/identity';
import { createWifiExchange } from './exchange';
import { statutParDefaut, type SessionWifi } from './host';
import { FauxHoteWifi } from './testHost';
import { toggleSharing, revoquerAppareil } from './toggle';

const memoire = () => ({ invitations: [], structure: structureParDefaut() });

async function journal(): Promise<Pick<EntreeJournal, 'utilisateur' | 'action' | 'cible' | 'details'>[]> {
  const all = (await (await getDb()).getAllFromIndex(TABLES.journal, 'horodatage')) as EntreeJournal[];
  return all.map(({ utilisateur, action, cible, details }) => ({ utilisateur, action, cible, details }));
}

beforeEach(freshDatabase);
afterEach(() => FauxHoteWifi.retirer());

describe('toggleSharing', () => {
  test('without a native host nothing starts and the preview message shows', async () => {
    const r = await toggleSharing(statutParDefaut(), 'Admin', memoire(), createWifiExchange(memoire));
    expect(r).toEqual({
      ok: false,
      message:
        "Le serveur Wi-Fi local intégré s'exécute nativement sur l'application Windows (.exe) et Android (.apk). En aperçu navigateur, utilisez les paquets de synchronisation (.json) ou lancez l'application installée.",
      statut: statutParDefaut(),
    });
    expect(await journal()).toEqual([]);
  });

  test('starts with a snapshot on port 47820, journals, then stops and journals', async () => {
    const hote = new FauxHoteWifi().installer();
    const echange = createWifiExchange(memoire);
    const marche = await toggleSharing(statutParDefaut(), 'Admin', memoire(), echange);
    expect(marche).toMatchObject({
      ok: true,
      message: "Partage Wi-Fi local actif sur http://192.168.1.34:47820. Vos collaborateurs peuvent scanner le QR Code ou ouvrir le lien d'invitation.",
      statut: { actif: true, url_base: 'http://192.168.1.34:47820', port: 47820 },
    });
    expect(JSON.parse(hote.snapshots[0])).toMatchObject({ app_nom: 'VELDRA Ondivo', comptes: [], invitations: [] });
    // the start carried the snapshot: the first exchange has nothing to send
    expect((await echange.echanger()).pousse).toBe(false);

    const arret = await toggleSharing(marche.statut, '', memoire(), echange);
    expect(arret).toEqual({ ok: true, message: 'Partage Wi-Fi local arrêté. Aucun appareil secondaire ne peut plus se connecter.', statut: statutParDefaut() });
    expect(hote.actif).toBe(false);
    expect(await journal()).toEqual([
      { utilisateur: 'Admin', action: 'DEMARRAGE_WIFI_LOCAL', cible: 'http://192.168.1.34:47820', details: 'actif' },
      { utilisateur: 'proprietaire', action: 'ARRET_WIFI_LOCAL', cible: 'serveur_lan', details: 'arrete' },
    ]);
  });

  test.each([
    ['start', 'demarrer_serveur_wifi', false],
    ['stop', 'arreter_serveur_wifi', true],
  ])('a failed %s keeps the toggle where it was', async (_l, commande, actif) => {
    const hote = new FauxHoteWifi().installer();
    hote.actif = actif;
    hote.echecs.set(commande, "Impossible d'ouvrir le port Wi-Fi local : Adresse déjà utilisée");
    const avant = { ...statutParDefaut(), actif, url_base: actif ? 'http://192.168.1.34:47820' : '' };
    const r = await toggleSharing(avant, 'Admin', memoire(), createWifiExchange(memoire));
    expect(r).toEqual({
      ok: false,
      message: "Impossible de basculer le serveur Wi-Fi local : Impossible d'ouvrir le port Wi-Fi local : Adresse déjà utilisée",
      statut: avant,
    });
    expect(await journal()).toEqual([]);
  });
});

describe('revoquerAppareil', () => {
  const session = (token: string, identifiant: string): SessionWifi => ({
    token,
    compte_id: 'c',
    identifiant,
    nom_complet: identifiant,
    role: 'operateur',
    device_label: 'Téléphone / Tablette Android',
    cree_le_ms: 0,
    derniere_activite_ms: 0,
    expire_le_ms: 0,
    revoquee: false,
  });

  test('revokes the token, journals it and removes the row', async () => {
    const hote = new FauxHoteWifi().installer();
    const a = session('0123456789abcdef'.repeat(4), 'awa.k');
    const b = session('f'.repeat(64), 'paul');
    const r = await revoquerAppareil(a, { ...statutParDefaut(), actif: true, sessions: [a, b] }, 'Admin');
    expect(r).toMatchObject({ ok: true, message: 'Appareil « awa.k (Téléphone / Tablette Android) » déconnecté et révoqué immédiatement.' });
    expect(r.statut.sessions).toEqual([b]);
    expect(hote.revoques).toEqual([a.token]);
    expect(await journal()).toEqual([{ utilisateur: 'Admin', action: 'REVOCATION_APPAREIL_WIFI', cible: 'awa.k (Téléphone / Tablette Android)', details: '0123456789' }]);
  });
});
