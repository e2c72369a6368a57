// Shared steps of the workspace's browser tests.
import { expect, type Page } from '@playwright/test';

/** Required values that have no default, per module: field key → text typed. */
export const SAISIES: Record<string, Record<string, string>> = {
  module1: { nom_client: 'Maman Awa — Marché Total', quantite: '40', prix_unitaire: '2500', montant_verse: '60000' },
  module2: { designation: 'Étang E9 — Tilapia', effectif_poissons: '900', biomasse_kg: '300', cout_revient: '1500', prix_unitaire: '2600' },
  module3: { designation: 'Granulés 3 mm (Sac 15 kg)', stock_actuel: '12', seuil_alerte: '4', prix_unitaire: '16000' },
  module4: { nom_complet: 'Mama Ngalula', telephone: '+242 06 555 12 12', zone_marche: 'Ouenzé' },
  module5: { libelle_operation: 'Vente vidange E9', montant_entree: '120000', montant_sortie: '0' },
};

/** Field edited in the edit step, and its new typed value. */
export const MODIFICATIONS: Record<string, [string, string]> = {
  module1: ['montant_verse', '100000'],
  module2: ['designation', 'Étang E9 — Polyculture'],
  module3: ['stock_actuel', '3'],
  module4: ['zone_marche', 'Poto-Poto'],
  module5: ['libelle_operation', 'Vente vidange E9 (solde)'],
};

export async function ouvrirModule(page: Page, moduleId: string): Promise<void> {
  await page.getByTestId(`nav-${moduleId}`).click();
  await expect(page.getByTestId(`module-${moduleId}`)).toBeVisible();
}

export async function remplir(page: Page, valeurs: Record<string, string>): Promise<void> {
  for (const [cle, v] of Object.entries(valeurs)) await page.getByTestId(`champ-${cle}`).fill(v);
}

/** The text of the cells of one column of the full table (1 = first data column). */
export async function colonne(page: Page, moduleId: string, index: number): Promise<string[]> {
  return page.getByTestId(`liste-${moduleId}`).locator(`tbody tr[data-ligne] td:nth-child(${index + 1})`).allTextContents();
}

/** Puts `n` cash-book records straight into the device's database. */
/**
 * Puts records straight into a table of the device's database, then announces
 * the change to the open application as another page of the device would.
 */
export async function ecrireDirect(page: Page, table: string, fiches: Record<string, unknown>[]): Promise<void> {
  await page.evaluate(
    async ({ table, fiches }) => {
      const db = await new Promise<IDBDatabase>((ok, ko) => {
        const r = indexedDB.open('veldra_com_veldra_ondivo');
        r.onsuccess = () => ok(r.result);
        r.onerror = () => ko(r.error);
      });
      await new Promise<void>((ok, ko) => {
        const tx = db.transaction(table, 'readwrite');
        for (const f of fiches) tx.objectStore(table).put(f);
        tx.oncomplete = () => ok();
        tx.onerror = () => ko(tx.error);
      });
      db.close();
      const canal = new BroadcastChannel('veldra-tables-modifiees');
      canal.postMessage({ tables: [table] });
      canal.close();
    },
    { table, fiches },
  );
}

/** The technical envelope of a record first written at `quand`. */
export function enveloppe(id: string, quand: string): Record<string, unknown> {
  return { id, op_uuid: crypto.randomUUID(), version_enregistrement: 1, cree_le: quand, modifie_le: quand, est_exemple: false, est_formation: false };
}

export async function insererOperations(page: Page, n: number): Promise<void> {
  const t = Date.parse('2026-01-01T00:00:00.000Z');
  const fiches = Array.from({ length: n }, (_, k) => {
    const i = k + 1;
    return {
      ...enveloppe(`op-${String(i).padStart(5, '0')}`, new Date(t + i * 60_000).toISOString()),
      numero_piece: `CAI-OND-${String(i).padStart(4, '0')}`,
      date_operation: '15/01/2026',
      type_operation: 'Vente poissons (tilapia / silure)',
      libelle_operation: `Opération ${i}`,
      mode_paiement: 'Espèces',
      montant_entree: i * 100,
      montant_sortie: 0,
      statut: 'Validé',
      observations: '',
    };
  });
  await ecrireDirect(page, 'caisse_piscicole', fiches);
}
