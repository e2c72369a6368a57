// Shared steps of the backup and package browser tests.
import type { Page } from '@playwright/test';

const TABLES = ['ventes_piscicoles', 'etangs_bassins', 'stocks_piscicoles', 'clients_partenaires', 'caisse_piscicole'];

/** The five tables (as one text, member order included), the stored identity and the journal lines. */
export async function lireBase(page: Page): Promise<{ tables: string; structure: unknown; journal: string[] }> {
  return page.evaluate(async (tables) => {
    const db = await new Promise<IDBDatabase>((ok, ko) => {
      const r = indexedDB.open('veldra_com_veldra_ondivo');
      r.onsuccess = () => ok(r.result);
      r.onerror = () => ko(r.error);
    });
    const tout = <T,>(store: string, index?: string) =>
      new Promise<T[]>((ok) => {
        const s = db.transaction(store).objectStore(store);
        const r = index ? s.index(index).getAll() : s.getAll();
        r.onsuccess = () => ok(r.result as T[]);
      });
    const contenu: Record<string, unknown> = {};
    for (const t of tables) contenu[t] = await tout(t);
    const parametres = await tout<{ cle: string; valeur: unknown }>('parametres');
    const journal = await tout<Record<string, string>>('journal', 'horodatage');
    db.close();
    return {
      tables: JSON.stringify(contenu),
      structure: parametres.find((p) => p.cle === 'structure')?.valeur,
      journal: journal.map((e) => `${e.action} ${e.cible} ${e.details} ${e.utilisateur}`),
    };
  }, TABLES);
}

/** Renames the organisation in the stored identity, then reloads so the application reads it. */
export async function nommerOrganisation(page: Page, nom: string): Promise<void> {
  await page.evaluate(async (nomOrganisme) => {
    const db = await new Promise<IDBDatabase>((ok, ko) => {
      const r = indexedDB.open('veldra_com_veldra_ondivo');
      r.onsuccess = () => ok(r.result);
      r.onerror = () => ko(r.error);
    });
    const tx = db.transaction('parametres', 'readwrite');
    const store = tx.objectStore('parametres');
    const ligne = await new Promise<{ valeur?: Record<string, unknown> } | undefined>((ok) => {
      const r = store.get('structure');
      r.onsuccess = () => ok(r.result);
    });
    store.put({ cle: 'structure', valeur: { ...(ligne?.valeur ?? {}), nomOrganisme } });
    await new Promise((ok) => (tx.oncomplete = ok));
    db.close();
  }, nom);
  await page.reload();
}
