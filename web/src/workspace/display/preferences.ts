// Theme and form-display preferences, kept per device and per account.
// Reading never fails: anything unreadable falls back to the defaults of the current mode.

import type { TextStore } from '../../platform/textStore';
import { accountKey } from '../../platform/prefs';

export type Theme = 'clair' | 'sombre';

export const THEME_KEY = 'veldra-theme';
export const DISPLAY_KEY = 'veldra-form-affichage';
export const PHONE_DISPLAY_KEY = 'veldra-form-affichage-android';

/** Theme of an account: its own choice, else the device's last choice, else light. */
export function readTheme(store: TextStore, compteId: string | null): Theme {
  if (compteId) {
    const propre = store.get(accountKey(THEME_KEY, compteId));
    if (propre === 'clair' || propre === 'sombre') return propre;
  }
  return store.get(THEME_KEY) === 'sombre' ? 'sombre' : 'clair';
}

/** Remembers the theme for the device and, when one is current, for the account. */
export function storeTheme(store: TextStore, theme: Theme, compteId: string | null): void {
  store.set(THEME_KEY, theme);
  if (compteId) store.set(accountKey(THEME_KEY, compteId), theme);
}

export interface DisplayValues {
  hauteurChampPx: number;
  espacementLibellePx: number;
}

export interface StoredDisplay extends DisplayValues {
  personnaliseParUtilisateur: boolean;
  versionSchema: 2;
}

export const HEIGHT_RANGE = { min: 40, max: 56 } as const;
export const GAP_RANGE = { min: 2, max: 16 } as const;

export function displayDefaults(modeTelephone: boolean): DisplayValues {
  return modeTelephone ? { hauteurChampPx: 40, espacementLibellePx: 2 } : { hauteurChampPx: 44, espacementLibellePx: 8 };
}

export function displayKey(modeTelephone: boolean): string {
  return modeTelephone ? PHONE_DISPLAY_KEY : DISPLAY_KEY;
}

const clamp = (v: number, b: { min: number; max: number }) => Math.min(b.max, Math.max(b.min, Math.round(v)));

/** A usable stored number: finite and not zero (a zero was never a real choice); else the default. */
function storedNumber(v: unknown, defaut: number): number {
  const x = typeof v === 'number' ? v : typeof v === 'string' && v.trim() !== '' ? Number(v) : NaN;
  return Number.isFinite(x) && x !== 0 ? x : defaut;
}

export function clampDisplay(v: DisplayValues): DisplayValues {
  return {
    hauteurChampPx: clamp(v.hauteurChampPx, HEIGHT_RANGE),
    espacementLibellePx: clamp(v.espacementLibellePx, GAP_RANGE),
  };
}

function storedObject(store: TextStore, cle: string): Record<string, unknown> | null {
  const v = store.getJson(cle);
  return v !== null && typeof v === 'object' && !Array.isArray(v) ? (v as Record<string, unknown>) : null;
}

/** The stored object that applies to the account: its own, else the device's. */
function applicableObject(store: TextStore, modeTelephone: boolean, compteId: string | null): Record<string, unknown> | null {
  const cle = displayKey(modeTelephone);
  return (compteId ? storedObject(store, accountKey(cle, compteId)) : null) ?? storedObject(store, cle);
}

function writeObject(store: TextStore, modeTelephone: boolean, compteId: string | null, o: StoredDisplay): void {
  const cle = displayKey(modeTelephone);
  store.setJson(cle, o);
  if (compteId) store.setJson(accountKey(cle, compteId), o);
}

/**
 * Form display values of an account in the current mode, clamped.
 * A phone whose stored values are the untouched desktop defaults (44 / 8) is moved to the
 * phone defaults, and the stored objects are rewritten accordingly.
 */
export function readDisplay(store: TextStore, modeTelephone: boolean, compteId: string | null): DisplayValues {
  const d = displayDefaults(modeTelephone);
  const o = applicableObject(store, modeTelephone, compteId);
  if (!o) return d;
  const v = clampDisplay({
    hauteurChampPx: storedNumber(o.hauteurChampPx, d.hauteurChampPx),
    espacementLibellePx: storedNumber(o.espacementLibellePx, d.espacementLibellePx),
  });
  if (modeTelephone && o.personnaliseParUtilisateur !== true && v.hauteurChampPx === 44 && v.espacementLibellePx === 8) {
    const tel = displayDefaults(true);
    writeObject(store, true, compteId, { ...tel, personnaliseParUtilisateur: false, versionSchema: 2 });
    return tel;
  }
  return v;
}

/** Writes the values back (clamped) for the device and the account; returns what applies. */
export function storeDisplay(
  store: TextStore,
  valeurs: DisplayValues,
  modeTelephone: boolean,
  compteId: string | null,
): DisplayValues {
  const v = clampDisplay(valeurs);
  const personnalise = applicableObject(store, modeTelephone, compteId)?.personnaliseParUtilisateur === true;
  writeObject(store, modeTelephone, compteId, { ...v, personnaliseParUtilisateur: personnalise, versionSchema: 2 });
  return v;
}

/** Sets the theme and the form metrics on the document root. */
export function applyToDocument(theme: Theme, v: DisplayValues, racine: HTMLElement = document.documentElement): void {
  racine.dataset.theme = theme;
  racine.style.setProperty('--hauteur-champ', `${v.hauteurChampPx}px`);
  racine.style.setProperty('--espacement-libelle', `${v.espacementLibellePx}px`);
}
