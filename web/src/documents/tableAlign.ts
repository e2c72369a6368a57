// Per-module cell alignment and padding of the records table, kept on this
// device only (never journaled, backed up or synchronised).
import type { TypeChamp } from '../core/catalogue';
import { prefs } from '../platform/prefs';
import type { TextStore } from '../platform/textStore';

export const ALIGN_STORAGE_KEY = 'veldra-table-align-v1';
export const HEADER_ROW_ID = '__header__';

export type AlignH = 'left' | 'center' | 'right';
export type AlignV = 'top' | 'middle' | 'bottom';
export type Density = 'compact' | 'normal' | 'confort';

export interface CellStyle {
  h?: AlignH;
  v?: AlignV;
  pad?: Density;
}
export type ResolvedCellStyle = Required<CellStyle>;

export interface AlignSettings {
  densiteGlobale: Density;
  colonnes: Record<string, CellStyle>;
  cellules: Record<string, CellStyle>;
}

/** CSS padding (vertical then horizontal) of each padding class on screen. */
export const PADDING_CSS: Record<Density, string> = {
  compact: '6px 9px',
  normal: '10px 12px',
  confort: '14px 16px',
};

const H_VALUES: readonly AlignH[] = ['left', 'center', 'right'];
const V_VALUES: readonly AlignV[] = ['top', 'middle', 'bottom'];
const DENSITIES: readonly Density[] = ['compact', 'normal', 'confort'];

export function emptySettings(): AlignSettings {
  return { densiteGlobale: 'normal', colonnes: {}, cellules: {} };
}

export function cellKey(recordId: string, fieldKey: string): string {
  return `${recordId}::${fieldKey}`;
}

const isObject = (v: unknown): v is Record<string, unknown> => typeof v === 'object' && v !== null && !Array.isArray(v);

/** Keeps the valid members of a style; null when none is left. */
export function normaliseStyle(v: unknown): CellStyle | null {
  if (!isObject(v)) return null;
  const out: CellStyle = {};
  if (H_VALUES.includes(v.h as AlignH)) out.h = v.h as AlignH;
  if (V_VALUES.includes(v.v as AlignV)) out.v = v.v as AlignV;
  if (DENSITIES.includes(v.pad as Density)) out.pad = v.pad as Density;
  return Object.keys(out).length ? out : null;
}

function normaliseMap(v: unknown): Record<string, CellStyle> {
  const out: Record<string, CellStyle> = {};
  if (!isObject(v)) return out;
  for (const [k, s] of Object.entries(v)) {
    const n = normaliseStyle(s);
    if (n) out[k] = n;
  }
  return out;
}

export function normaliseSettings(v: unknown): AlignSettings {
  if (!isObject(v)) return emptySettings();
  return {
    densiteGlobale: DENSITIES.includes(v.densiteGlobale as Density) ? (v.densiteGlobale as Density) : 'normal',
    colonnes: normaliseMap(v.colonnes),
    cellules: normaliseMap(v.cellules),
  };
}

function readAll(store: TextStore): Record<string, AlignSettings> {
  const raw = store.getJson(ALIGN_STORAGE_KEY);
  const out: Record<string, AlignSettings> = {};
  if (!isObject(raw)) return out;
  for (const [id, s] of Object.entries(raw)) out[id] = normaliseSettings(s);
  return out;
}

/** The module's stored settings, or the empty settings. */
export function readAlignSettings(moduleId: string, store: TextStore = prefs): AlignSettings {
  return readAll(store)[moduleId] ?? emptySettings();
}

/** Normalises and stores the module's settings (write failures ignored). */
export function storeAlignSettings(moduleId: string, settings: AlignSettings, store: TextStore = prefs): AlignSettings {
  const normalised = normaliseSettings(settings);
  const all = readAll(store);
  all[moduleId] = normalised;
  store.setJson(ALIGN_STORAGE_KEY, all);
  return normalised;
}

export function resetAlignSettings(moduleId: string, store: TextStore = prefs): AlignSettings {
  return storeAlignSettings(moduleId, emptySettings(), store);
}

function merge(base: CellStyle | undefined, partial: CellStyle): CellStyle {
  return normaliseStyle({ ...(base ?? {}), ...partial }) ?? {};
}

export function setCellStyle(settings: AlignSettings, key: string, partial: CellStyle): AlignSettings {
  return { ...settings, cellules: { ...settings.cellules, [key]: merge(settings.cellules[key], partial) } };
}

export function setColumnStyle(settings: AlignSettings, fieldKey: string, partial: CellStyle): AlignSettings {
  return { ...settings, colonnes: { ...settings.colonnes, [fieldKey]: merge(settings.colonnes[fieldKey], partial) } };
}

export function setDensity(settings: AlignSettings, density: Density): AlignSettings {
  return { ...settings, densiteGlobale: density };
}

const RIGHT_CALC = ['total', 'reste', 'valeur', 'montant', 'cout', 'recette', 'solde', 'net', 'brut', 'prix', 'part', 'ecart', 'arriere', 'avance', 'moyenne', 'note', 'taux', 'qte', 'quantite', 'nb', 'nombre'];
const RIGHT_OTHER = ['montant', 'prix', 'total', 'reste', 'solde', 'tarif', 'cout', 'recette', 'salaire', 'frais', 'ecolage', 'acompte', 'versement', 'qte', 'quantite', 'moyenne'];

/** Default horizontal alignment of a column. */
export function defaultAlign(fieldKey: string, type: TypeChamp | string): AlignH {
  const key = fieldKey.toLowerCase();
  if (type === 'montant' || type === 'entier') return 'right';
  if (type === 'calcule' ? RIGHT_CALC.some((w) => key.includes(w)) : RIGHT_OTHER.some((w) => key.includes(w))) return 'right';
  if (type === 'date' || type === 'statut') return 'center';
  if (/^(?:code|ref|reference|numero|num|matricule|immatriculation|prefixe|identifiant)/.test(key) || /^id\b/.test(key)) return 'center';
  if (['date', 'statut', 'etat'].some((w) => key.includes(w))) return 'center';
  return 'left';
}

/** The complete style of one cell (record id, or the header row id). */
export function resolveCellStyle(settings: AlignSettings, recordId: string, fieldKey: string, type: TypeChamp | string): ResolvedCellStyle {
  const cell = settings.cellules[cellKey(recordId, fieldKey)];
  const col = settings.colonnes[fieldKey];
  return {
    h: cell?.h ?? col?.h ?? defaultAlign(fieldKey, type),
    v: cell?.v ?? col?.v ?? 'middle',
    pad: cell?.pad ?? col?.pad ?? settings.densiteGlobale ?? 'normal',
  };
}

/** Number of adjustments shown next to the "Alignement" button. */
export function countAdjustments(settings: AlignSettings): number {
  return Object.keys(settings.cellules).length + Object.keys(settings.colonnes).length + (settings.densiteGlobale !== 'normal' ? 1 : 0);
}
