// CSV import: every line of the file becomes a new record of the module.
// The whole file is read and checked before the first write, so a malformed
// file saves nothing; the rows are then written in batches, and the rows of
// batches already written stay saved whatever happens next.

import type { EcrivainLot } from '../core/batchWrite';

export type { EcrivainLot };
import { rafraichirCalcules, valeurAuto, type FieldDef, type ModuleDef, type Valeurs } from '../core/catalogue';
import { cellulesLigne, decoderUtf8, decouperLignes, removeProtection, separateurDe } from './csvFormat';

export const MESSAGE_IMPORT_REFUSE = 'Rôle Lecteur : import CSV refusé.';
export const MESSAGE_CSV_VIDE = 'Le fichier CSV ne contient aucune donnée à importer.';
export const MESSAGE_CSV_ILLISIBLE = "Impossible de lire ce fichier CSV. Vérifiez l'encodage UTF-8 et les colonnes.";
export const messageImportes = (n: number): string => `${n} ligne(s) importée(s) depuis le fichier CSV.`;
export const messageColonnesAbsentes = (libelles: readonly string[]): string =>
  libelles.length === 0 ? '' : `Colonnes absentes du fichier : ${libelles.map((l) => `« ${l} »`).join(', ')}.`;

/** Rows per write batch (one transaction each on the master device). */
export const TAILLE_LOT = 250;

/** Writes a batch of new records; `nb` counts the rows saved. A failed batch stops the import. */

export interface OptionsImport {
  module: ModuleDef;
  fichier: Blob;
  peutEcrire: boolean;
  ecrire: EcrivainLot;
  /** The file was read and checked: its rows are about to be written. */
  onDebut?: (total: number) => void;
  /** After each batch: rows saved so far, rows in the file. */
  onProgression?: (faites: number, total: number) => void;
  tailleLot?: number;
  maintenant?: () => Date;
}

export interface ResultatImport {
  ok: boolean;
  message: string;
  nb: number;
}

const estNumerique = (c: FieldDef) => c.type === 'entier' || c.type === 'montant';

/** White space out, first "," as the decimal point; anything that is not a finite number is 0. */
export function nombreCsv(cellule: string): number {
  const x = Number(cellule.replace(/\s+/g, '').replace(',', '.'));
  return Number.isFinite(x) ? x : 0;
}

/** The field each column fills (by key or label, any letter case; first field wins), or null. */
export function colonnesImport(module: ModuleDef, entetes: readonly string[]): (FieldDef | null)[] {
  return entetes.map((e) => {
    const t = e.toLowerCase();
    return module.champs.find((c) => c.cle.toLowerCase() === t || c.libelle.toLowerCase() === t) ?? null;
  });
}

/** Labels of the module's fields no column fills; computed fields are worked out anyway. */
export function colonnesAbsentes(module: ModuleDef, colonnes: readonly (FieldDef | null)[]): string[] {
  const remplis = new Set(colonnes.filter((c): c is FieldDef => c !== null).map((c) => c.cle));
  return module.champs.filter((c) => c.type !== 'calcule' && !remplis.has(c.cle)).map((c) => c.libelle);
}

/** The values of one data line: mapped cells, then generated defaults, then computed fields. */
export function valeursLigne(module: ModuleDef, colonnes: readonly (FieldDef | null)[], cellules: readonly string[], maintenant: Date): Valeurs {
  const v: Valeurs = { est_exemple: false };
  colonnes.forEach((champ, i) => {
    if (!champ || i >= cellules.length) return;
    const t = removeProtection(cellules[i]);
    v[champ.cle] = estNumerique(champ) ? nombreCsv(t) : t;
  });
  for (const c of module.champs) {
    if (c.type !== 'calcule' && c.auto && (v[c.cle] === undefined || v[c.cle] === '')) v[c.cle] = valeurAuto(c.auto, maintenant);
  }
  return rafraichirCalcules(module, v);
}

/** Lets the page draw and answer between two slices of work (timers would be clamped). */
export function cederLaMain(): Promise<void> {
  return new Promise((r) => {
    if (typeof MessageChannel !== 'function') return void setTimeout(r, 0);
    const canal = new MessageChannel();
    canal.port1.onmessage = () => {
      canal.port1.close();
      r();
    };
    canal.port2.postMessage(0);
  });
}

/** Lines checked between two yields to the page. */
const LIGNES_PAR_TRANCHE = 2000;

async function readBytes(fichier: Blob): Promise<ArrayBuffer | null> {
  try {
    return await fichier.arrayBuffer();
  } catch {
    return null;
  }
}

/** ImportCsv: reads, checks, then writes the file's rows batch by batch. */
export async function importCsvFile(o: OptionsImport): Promise<ResultatImport> {
  if (!o.peutEcrire) return { ok: false, message: MESSAGE_IMPORT_REFUSE, nb: 0 };
  const illisible = { ok: false, message: MESSAGE_CSV_ILLISIBLE, nb: 0 };
  const octets = await readBytes(o.fichier);
  const texte = octets ? decoderUtf8(octets) : null;
  if (texte === null) return illisible;
  const lignes = decouperLignes(texte);
  if (lignes === null) return illisible;
  if (lignes.length < 2) return { ok: false, message: MESSAGE_CSV_VIDE, nb: 0 };

  const sep = separateurDe(lignes[0]);
  const entetes = cellulesLigne(lignes[0], sep);
  const colonnes = colonnesImport(o.module, entetes);
  // A filled cell beyond the header means the line's values are shifted
  // (an unquoted separator): better refuse the file than file them wrongly.
  for (let i = 1; i < lignes.length; i++) {
    if (i % LIGNES_PAR_TRANCHE === 0) await cederLaMain();
    const cellules = cellulesLigne(lignes[i], sep);
    for (let k = entetes.length; k < cellules.length; k++) if (cellules[k] !== '') return illisible;
  }

  const absentes = messageColonnesAbsentes(colonnesAbsentes(o.module, colonnes));
  const conclure = (...parties: string[]) => parties.filter((x) => x !== '').join(' ');
  const total = lignes.length - 1;
  const taille = Math.max(1, o.tailleLot ?? TAILLE_LOT);
  const maintenant = o.maintenant ?? (() => new Date());
  let nb = 0;
  o.onDebut?.(total);
  for (let debut = 1; debut < lignes.length; debut += taille) {
    const quand = maintenant();
    const lot = lignes.slice(debut, debut + taille).map((l) => valeursLigne(o.module, colonnes, cellulesLigne(l, sep), quand));
    let r: Awaited<ReturnType<EcrivainLot>>;
    try {
      r = await o.ecrire(lot);
    } catch (e) {
      r = { ok: false, nb: 0, message: e instanceof Error ? e.message : String(e) };
    }
    nb += r.nb;
    o.onProgression?.(nb, total);
    if (!r.ok) return { ok: false, message: conclure(messageImportes(nb), absentes, r.message.trim()), nb };
  }
  return { ok: true, message: conclure(messageImportes(nb), absentes), nb };
}

/** Rows written one by one (a collaborator's mutations): a refused row is not counted, the others go on. */
export function ecrivainParFiche(write: (valeurs: Valeurs) => Promise<{ ok: boolean }>): EcrivainLot {
  return async (lot) => {
    let nb = 0;
    for (const v of lot) {
      try {
        if ((await write(v)).ok) nb++;
      } catch {
        // refused: not counted
      }
    }
    return { ok: true, nb, message: '' };
  };
}
