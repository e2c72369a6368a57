// Test helpers for backups and packages: a whole-database dump, a captured
// save through a fake desktop bridge, and storage failures on demand.

import { IDBObjectStore as FakeObjectStore } from 'fake-indexeddb';
import { getDb } from '../core/db';
import { base64ToBytes } from '../platform/base64';

/** Every store's records in key order, as one text: member order counts. */
export async function dumpDatabase(): Promise<string> {
  const db = await getDb();
  const noms = [...db.objectStoreNames].sort();
  const tx = db.transaction(noms);
  const out: Record<string, unknown[]> = {};
  for (const n of noms) out[n] = await tx.objectStore(n).getAll();
  await tx.done;
  return JSON.stringify(out);
}

/** Installs a desktop bridge whose save command records what it was given. */
export function fakeSaveBridge(echec?: string): { fichiers: { nomFichier: string; texte: string; ouvrirApres: boolean }[] } {
  const fichiers: { nomFichier: string; texte: string; ouvrirApres: boolean }[] = [];
  window.veldraHote = {
    async invoke(name, args) {
      if (name !== 'enregistrer_fichier_local') throw new Error('commande inattendue ' + name);
      if (echec) throw echec;
      const a = args as { nomFichier: string; contenuBase64: string; ouvrirApres: boolean };
      fichiers.push({ nomFichier: a.nomFichier, texte: new TextDecoder().decode(base64ToBytes(a.contenuBase64)), ouvrirApres: a.ouvrirApres });
      return `/home/awa/Documents/VELDRA Ondivo/${a.nomFichier}`;
    },
  };
  return { fichiers };
}

/** How an injected storage failure shows: a put that throws, or the transaction aborting under the writer. */
export type Panne = 'put refusé' | 'transaction interrompue';

/**
 * Makes the `apres`-th next put (counted from 1) fail in the given way; the
 * returned function restores the store.
 */
export function injecterPanne(apres: number, panne: Panne): () => void {
  const proto = FakeObjectStore.prototype as unknown as { put: (...a: unknown[]) => unknown; transaction: { abort(): void } };
  const original = proto.put;
  let n = 0;
  proto.put = function (this: typeof proto, ...a: unknown[]) {
    n++;
    if (n === apres) {
      if (panne === 'put refusé') throw new DOMException('Quota dépassé', 'QuotaExceededError');
      const r = original.apply(this, a);
      this.transaction.abort();
      return r;
    }
    return original.apply(this, a);
  };
  return () => {
    proto.put = original;
  };
}
