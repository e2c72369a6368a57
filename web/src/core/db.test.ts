import { freshDatabase } from './dbTestUtil';
import { DB_NAME, DB_VERSION, getDb, moduleIndexes } from './db';

beforeEach(freshDatabase);

describe('schema', () => {
  test('name and version', () => {
    expect(DB_NAME).toBe('veldra_com_veldra_ondivo');
    expect(DB_VERSION).toBe(1);
  });

  test('every table with its key and indexes', async () => {
    const db = await getDb();
    const expected: Record<string, [string, string[]]> = {
      comptes: ['id', ['actif', 'identifiant', 'role']],
      parametres: ['cle', []],
      journal: ['id', ['action', 'cible', 'horodatage']],
      meta: ['cle', []],
      formation: ['id', ['apprenant_id', 'etat', 'module_id']],
      ventes_piscicoles: ['id', ['cree_le', 'date_vente', 'espece_produit', 'est_exemple', 'est_formation', 'nom_client', 'numero_bon']],
      etangs_bassins: ['id', ['code_bassin', 'cree_le', 'designation', 'effectif_poissons', 'est_exemple', 'est_formation', 'type_ouvrage']],
      stocks_piscicoles: ['id', ['categorie', 'code_intrant', 'cree_le', 'designation', 'est_exemple', 'est_formation', 'stock_actuel']],
      clients_partenaires: ['id', ['categorie_contact', 'code_contact', 'cree_le', 'est_exemple', 'est_formation', 'nom_complet', 'telephone']],
      caisse_piscicole: ['id', ['cree_le', 'date_operation', 'est_exemple', 'est_formation', 'libelle_operation', 'numero_piece', 'type_operation']],
    };
    expect([...db.objectStoreNames].sort()).toEqual(Object.keys(expected).sort());
    const tx = db.transaction([...db.objectStoreNames]);
    for (const [name, [key, indexes]] of Object.entries(expected)) {
      const store = tx.objectStore(name);
      expect(store.keyPath, name).toBe(key);
      expect([...store.indexNames], name).toEqual(indexes);
      for (const ix of indexes) expect(store.index(ix).keyPath).toBe(ix);
    }
  });

  test('module indexes keep the first occurrence of a repeated key', () => {
    expect(moduleIndexes(['cree_le', 'a', 'id', 'a', 'b', 'c'])).toEqual(['cree_le', 'est_exemple', 'est_formation', 'a']);
    expect(moduleIndexes(['a', 'b', 'c', 'd', 'e'])).toEqual(['cree_le', 'est_exemple', 'est_formation', 'a', 'b', 'c', 'd']);
  });
});
