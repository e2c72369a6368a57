// The three documents built from module records: the record sheet, the
// summary table and the blank field form.

import { estMontant, n, type FieldDef, type ModuleDef, type Valeurs } from '../core/catalogue';
import { today } from '../core/dates';
import type { ModeleDocument } from './documentModel';
import type { Structure } from '../core/identity';
import { formatMontant } from '../core/money';
import type { TypeDocument } from './orientation';
import { pageProfile, type Orientation } from './pageProfiles';
import { emptySettings, HEADER_ROW_ID, resolveCellStyle, type AlignSettings } from './tableAlign';

/** What the workspace hands over for a document of records. */
export interface DemandeDocument {
  module: ModuleDef;
  /** One or more records, in display order. */
  enregistrements: readonly Valeurs[];
  titre: string;
  orientation: Orientation;
  typeDocument: TypeDocument;
  structure: Structure;
  devise: string;
  reglages?: AlignSettings;
  maintenant?: Date;
}

const texte = (v: unknown): string => (v === undefined || v === null ? '' : String(v));

/** The record's value in the module's first list column, else the first 8 characters of its id. */
export function referenceEnregistrement(module: ModuleDef, r: Valeurs): string {
  const premiere = module.colonnes[0] ?? module.champs[0]?.cle;
  const v = premiere ? texte(r[premiere]).trim() : '';
  return v !== '' ? v : texte(r.id).slice(0, 8);
}

function valeurFiche(champ: FieldDef, r: Valeurs, devise: string): string {
  if (estMontant(champ)) return formatMontant(r[champ.cle] ?? 0, devise);
  const t = texte(r[champ.cle]).trim();
  return t === '' ? '—' : t;
}

/** Record sheet of one record: label/value pairs, two columns in portrait, four in landscape. */
export function buildRecordSheet(d: DemandeDocument): ModeleDocument {
  const r = d.enregistrements[0] ?? {};
  const paires = d.module.champs.map((c) => [c.libelle, valeurFiche(c, r, d.devise)] as const);
  let entetes: string[];
  let lignes: string[][];
  let largeursColonnes: string[];
  if (d.orientation === 'landscape') {
    const h = Math.ceil(paires.length / 2);
    entetes = ['Rubrique', 'Information', 'Rubrique', 'Information'];
    lignes = [];
    for (let i = 0; i < h; i++) lignes.push([...paires[i], ...(paires[i + h] ?? ['', ''])]);
    largeursColonnes = ['19%', '31%', '19%', '31%'];
  } else {
    entetes = ['Rubrique', 'Information enregistrée'];
    lignes = paires.map((p) => [...p]);
    largeursColonnes = ['34%', '66%'];
  }
  return {
    titre: d.titre,
    reference: referenceEnregistrement(d.module, r),
    dateDocument: today(d.maintenant ?? new Date()),
    structure: d.structure,
    entetes,
    lignes,
    alignements: entetes.map(() => 'left'),
    densiteTableau: 'normal',
    largeursColonnes,
    signable: true,
    orientation: d.orientation,
    typeDocument: 'fiche',
  };
}

/** Columns of a summary table: the list columns, completed in landscape, cut to the page's maximum. */
export function colonnesRecapitulatif(module: ModuleDef, orientation: Orientation): FieldDef[] {
  const max = pageProfile(orientation).maxColonnes;
  const cols = module.colonnes.map((k) => module.champs.find((c) => c.cle === k)).filter((c): c is FieldDef => c !== undefined);
  if (orientation === 'landscape') {
    for (const c of module.champs) {
      if (cols.length >= max) break;
      if (c.type !== 'textarea' && !cols.includes(c)) cols.push(c);
    }
  }
  return cols.slice(0, max);
}

/** Summary table of several records, styled by the module's alignment settings. */
export function buildSummary(d: DemandeDocument): ModeleDocument {
  const reglages = d.reglages ?? emptySettings();
  const cols = colonnesRecapitulatif(d.module, d.orientation);
  const recs = d.enregistrements;
  const lignes = recs.map((r) => cols.map((c) => (estMontant(c) ? formatMontant(r[c.cle] ?? 0, d.devise) : texte(r[c.cle]))));
  const alignementsEntetes = cols.map((c) => resolveCellStyle(reglages, HEADER_ROW_ID, c.cle, c.type));
  const alignementsCellules = recs.map((r) => cols.map((c) => resolveCellStyle(reglages, texte(r.id), c.cle, c.type)));
  const modele: ModeleDocument = {
    titre: d.titre,
    dateDocument: today(d.maintenant ?? new Date()),
    structure: d.structure,
    entetes: cols.map((c) => c.libelle),
    lignes,
    alignements: alignementsEntetes.map((s) => s.h),
    alignementsEntetes,
    alignementsCellules,
    densiteTableau: reglages.densiteGlobale,
    signable: true,
    orientation: d.orientation,
    typeDocument: 'liste',
  };
  if (recs.length === 1) modele.reference = referenceEnregistrement(d.module, recs[0]);
  if (recs.length >= 2 && cols.some(estMontant)) {
    modele.ligneTotaux = cols.map((c, i) => {
      if (i === 0) return `TOTAL (${recs.length})`;
      if (!estMontant(c)) return '';
      let somme = 0;
      for (const r of recs) somme += n(r, c.cle);
      return formatMontant(somme, d.devise);
    });
  }
  return modele;
}

/** Record sheet for exactly one record asked as a sheet; a summary table otherwise. */
export function buildDocument(d: DemandeDocument): ModeleDocument {
  return d.typeDocument === 'fiche' && d.enregistrements.length === 1 ? buildRecordSheet(d) : buildSummary(d);
}

/** The blank field form of a module, to fill in by hand on site. */
export function buildBlankSheet(module: ModuleDef, structure: Structure, orientation: Orientation, maintenant: Date = new Date()): ModeleDocument {
  const champs = module.champs.filter((c) => c.type !== 'calcule').slice(0, pageProfile(orientation).maxChampsVierge);
  const nbLignes = orientation === 'landscape' ? 10 : 12;
  const lignes: string[][] = [];
  for (let i = 1; i <= nbLignes; i++) lignes.push([String(i), ...champs.map(() => ''), '[ ]', '']);
  return {
    titre: `Fiche de saisie vierge — ${module.nom}`,
    dateDocument: today(maintenant),
    structure,
    entetes: ['Repère', ...champs.map((c) => c.libelle), 'Reporté', 'Réf. app'],
    lignes,
    signable: false,
    orientation,
    typeDocument: 'vierge',
  };
}

/** "fiche-vierge-module1-landscape.pdf" */
export const nomFicheVierge = (moduleId: string, orientation: Orientation): string => `fiche-vierge-${moduleId}-${orientation}.pdf`;

/** Name of a workspace export: module id, orientation and the time in milliseconds. */
export const nomExportPdf = (moduleId: string, orientation: Orientation, ms: number = Date.now()): string =>
  `${moduleId}-${orientation}-${ms}.pdf`;
