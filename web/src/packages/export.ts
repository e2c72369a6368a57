// Export of a synchronisation package: the non-training records of the five
// modules and the tombstone list, as two-space-indented JSON. Not encrypted.

import { errorText, MODULE_TABLES, nowIso } from '../core/db';
import { readTombstones, type Tombstone } from '../core/tombstones';
import { textToBase64 } from '../platform/base64';
import { saveLocalFile } from '../platform/saveFile';
import { readModuleTables } from './moduleTables';
import { libelleAppareil } from './deviceLabel';

/** A package, members in their written order. */
export interface PaquetSync {
  version_format: 1;
  appareil_emetteur: string;
  genere_le: string;
  tables: Record<string, Record<string, unknown>[]>;
  tombstones: Tombstone[];
}

/** Name of a package file made at `ms`. */
export function nomFichierPaquet(ms: number): string {
  return `sync-ond-${ms}.json`;
}

/** The package as this device would send it now: training records left out, examples kept. */
export async function readPackage(maintenantMs: number = Date.now(), appareil: string = libelleAppareil()): Promise<PaquetSync> {
  const [lues, marqueurs] = await Promise.all([readModuleTables(), readTombstones()]);
  if (!marqueurs.ok) throw new Error(marqueurs.message);
  const tables: Record<string, Record<string, unknown>[]> = {};
  MODULE_TABLES.forEach((t, i) => {
    tables[t] = lues[i].filter((r) => r.est_formation !== true);
  });
  return { version_format: 1, appareil_emetteur: appareil, genere_le: nowIso(maintenantMs), tables, tombstones: marqueurs.tombstones };
}

/** The package's file text. */
export function textePaquet(p: PaquetSync): string {
  return JSON.stringify(p, null, 2);
}

/** ExportPackage: builds and saves the package; the message is for the team screen's box. */
export async function exportPackage(): Promise<{ ok: boolean; message: string }> {
  const maintenant = Date.now();
  let paquet: PaquetSync;
  let base64: string;
  try {
    paquet = await readPackage(maintenant);
    base64 = textToBase64(textePaquet(paquet));
  } catch (e) {
    return { ok: false, message: 'Export du paquet de synchronisation impossible : ' + errorText(e) };
  }
  const enregistre = await saveLocalFile(nomFichierPaquet(maintenant), 'application/json', base64, false);
  if (!enregistre.ok) return { ok: false, message: enregistre.message };
  return { ok: true, message: `Paquet de synchronisation exporté (incluant ${paquet.tombstones.length} suppression(s)). ${enregistre.message}` };
}
