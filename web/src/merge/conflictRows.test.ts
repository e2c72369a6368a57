import { MODULE1 } from '../core/catalogue';
import { titreConflits, vueConflit } from './conflictRows';
import type { ConflitEnAttente } from './pendingConflicts';

const env = { op_uuid: 'o', cree_le: 'c', modifie_le: 'm', est_exemple: false, est_formation: false };

describe('conflict dialog rows', () => {
  const conflit: ConflitEnAttente = {
    table: 'ventes_piscicoles',
    id: '0123456789abcdef-longue',
    local: { id: 'x', ...env, version_enregistrement: 2, prix_unitaire: 2500, nom_client: 'Maman Sophie', remarque: null, champ_inconnu: { a: 1 } },
    distant: { nom_client: 'Maman Sophie', id: 'x', ...env, prix_unitaire: 2700, quantite: 40 },
    source: 'paquet',
  };

  test('business keys only, local order first, catalogue labels, "—" for missing, differences flagged', () => {
    const v = vueConflit(conflit, 1);
    expect(v.lignes).toEqual([
      { cle: 'prix_unitaire', libelle: 'Prix unitaire', local: '2500', distant: '2700', differe: true },
      { cle: 'nom_client', libelle: 'Client / Mareyeuse', local: 'Maman Sophie', distant: 'Maman Sophie', differe: false },
      { cle: 'remarque', libelle: 'remarque', local: '—', distant: '—', differe: false },
      { cle: 'champ_inconnu', libelle: 'champ_inconnu', local: '{"a":1}', distant: '—', differe: true },
      { cle: 'quantite', libelle: 'Poids (kg) / Qté', local: '—', distant: '40', differe: true },
    ]);
  });

  test('heading, columns and badge', () => {
    expect(vueConflit(conflit, 3)).toMatchObject({
      titre: 'Conflit de synchronisation (3 restants)',
      nomModule: MODULE1.nom,
      idCourt: '0123456789ab',
      badge: 'Conflit paquet local (.json)',
      colonneLocale: 'Ma version locale (v2)',
      colonneDistante: 'Version distante / Maître (v1)',
    });
    expect(titreConflits(1)).toBe('Conflit de synchronisation (1 restant)');
    const wifi = vueConflit({ ...conflit, table: 'hors_catalogue', source: 'wifi' }, 1);
    expect([wifi.nomModule, wifi.badge, wifi.lignes[0].libelle]).toEqual(['hors_catalogue', 'Conflit Wi-Fi (HTTP 409)', 'prix_unitaire']);
  });
});
