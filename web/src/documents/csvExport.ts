// CSV export of the listed records of a module.

import type { ModuleDef, Valeurs } from '../core/catalogue';
import { today } from '../core/dates';
import { textToBase64 } from '../platform/base64';
import { saveLocalFile, type ResultatEnregistrement } from '../platform/saveFile';
import { texteCsv } from './csvFormat';

export const TYPE_CSV = 'text/csv;charset=utf-8';

export type Enregistreur = (nom: string, type: string, base64: string, ouvrirApres: boolean) => Promise<ResultatEnregistrement>;

/** `<module id>-<JJ-MM-AAAA>.csv`, today's date. */
export const nomFichierCsv = (module: ModuleDef, maintenant: Date = new Date()): string => `${module.id}-${today(maintenant).replace(/\//g, '-')}.csv`;

/** Header of every field's label, then each record's stored values, in catalogue order. */
export function contenuCsv(module: ModuleDef, enregistrements: readonly Valeurs[]): string {
  const lignes: unknown[][] = [module.champs.map((c) => c.libelle)];
  for (const r of enregistrements) lignes.push(module.champs.map((c) => r[c.cle]));
  return texteCsv(lignes);
}

/** ExportCsv: saves the records as a CSV file and says how it went. */
export async function exportCsvFile(
  module: ModuleDef,
  enregistrements: readonly Valeurs[],
  save: Enregistreur = saveLocalFile,
  maintenant: Date = new Date(),
): Promise<{ ok: boolean; message: string; chemin?: string }> {
  let base64: string;
  try {
    base64 = textToBase64(contenuCsv(module, enregistrements));
  } catch (e) {
    return { ok: false, message: `Export CSV impossible : ${e instanceof Error ? e.message : String(e)}` };
  }
  const r = await save(nomFichierCsv(module, maintenant), TYPE_CSV, base64, false);
  if (!r.ok) return { ok: false, message: r.message };
  return { ok: true, chemin: r.chemin, message: `${enregistrements.length} ligne(s) CSV exportée(s). ${r.message}` };
}
