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
