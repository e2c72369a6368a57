// Theme and form-display preferences, kept per device and per account.
// Reading never fails: anything unreadable falls back to the defaults of the current mode.

import type { TextStore } from '../../platform/textStore';
import { accountKey } from '../../platform/prefs';

export type Theme = 'clair' | 'sombre';

export const CLE_THEME = 'veldra-theme';
export const CLE_AFFICHAGE = 'veldra-form-affichage';
export const CLE_AFFICHAGE_TELEPHONE = 'veldra-form-affichage-android';

/** Theme of an account: its own choice, else the device's last choice, else light. */
export function lireTheme(store: TextStore, compteId: string | null): Theme {
  if (compteId) {
    const propre = store.get(accountKey(CLE_THEME, compteId));
    if (propre === 'clair' || propre === 'sombre') return propre;
  }
  return store.get(CLE_THEME) === 'sombre' ? 'sombre' : 'clair';
}

/** Remembers the theme for the device and, when one is current, for the account. */
export function memoriserTheme(store: TextStore, theme: Theme, compteId: string | null): void {
  store.set(CLE_THEME, theme);
  if (compteId) store.set(accountKey(CLE_THEME, compteId), theme);
}

export interface ValeursAffichage {
  hauteurChampPx: number;
  espacementLibellePx: number;
}

export interface ObjetAffichage extends ValeursAffichage {
  personnaliseParUtilisateur: boolean;
  versionSchema: 2;
}

export const BORNES_HAUTEUR = { min: 40, max: 56 } as const;
export const BORNES_ESPACEMENT = { min: 2, max: 16 } as const;

export function defautsAffichage(modeTelephone: boolean): ValeursAffichage {
  return modeTelephone ? { hauteurChampPx: 40, espacementLibellePx: 2 } : { hauteurChampPx: 44, espacementLibellePx: 8 };
}

export function cleAffichage(modeTelephone: boolean): string {
  return modeTelephone ? CLE_AFFICHAGE_TELEPHONE : CLE_AFFICHAGE;
}

const borner = (v: number, b: { min: number; max: number }) => Math.min(b.max, Math.max(b.min, Math.round(v)));

/** A usable stored number: finite and not zero (a zero was never a real choice); else the default. */
function nombre(v: unknown, defaut: number): number {
  const x = typeof v === 'number' ? v : typeof v === 'string' && v.trim() !== '' ? Number(v) : NaN;
  return Number.isFinite(x) && x !== 0 ? x : defaut;
}

export function bornerAffichage(v: ValeursAffichage): ValeursAffichage {
  return {
    hauteurChampPx: borner(v.hauteurChampPx, BORNES_HAUTEUR),
    espacementLibellePx: borner(v.espacementLibellePx, BORNES_ESPACEMENT),
  };
}

function objetStocke(store: TextStore, cle: string): Record<string, unknown> | null {
  const v = store.getJson(cle);
  return v !== null && typeof v === 'object' && !Array.isArray(v) ? (v as Record<string, unknown>) : null;
}

/** The stored object that applies to the account: its own, else the device's. */
function objetApplicable(store: TextStore, modeTelephone: boolean, compteId: string | null): Record<string, unknown> | null {
  const cle = cleAffichage(modeTelephone);
  return (compteId ? objetStocke(store, accountKey(cle, compteId)) : null) ?? objetStocke(store, cle);
}

function ecrireObjet(store: TextStore, modeTelephone: boolean, compteId: string | null, o: ObjetAffichage): void {
  const cle = cleAffichage(modeTelephone);
  store.setJson(cle, o);
  if (compteId) store.setJson(accountKey(cle, compteId), o);
}

/**
 * Form display values of an account in the current mode, clamped.
 * A phone whose stored values are the untouched desktop defaults (44 / 8) is moved to the
 * phone defaults, and the stored objects are rewritten accordingly.
 */
export function lireAffichage(store: TextStore, modeTelephone: boolean, compteId: string | null): ValeursAffichage {
  const d = defautsAffichage(modeTelephone);
  const o = objetApplicable(store, modeTelephone, compteId);
  if (!o) return d;
  const v = bornerAffichage({
    hauteurChampPx: nombre(o.hauteurChampPx, d.hauteurChampPx),
    espacementLibellePx: nombre(o.espacementLibellePx, d.espacementLibellePx),
  });
  if (modeTelephone && o.personnaliseParUtilisateur !== true && v.hauteurChampPx === 44 && v.espacementLibellePx === 8) {
    const tel = defautsAffichage(true);
    ecrireObjet(store, true, compteId, { ...tel, personnaliseParUtilisateur: false, versionSchema: 2 });
    return tel;
  }
  return v;
}

/** Writes the values back (clamped) for the device and the account; returns what applies. */
export function memoriserAffichage(
  store: TextStore,
  valeurs: ValeursAffichage,
  modeTelephone: boolean,
  compteId: string | null,
): ValeursAffichage {
  const v = bornerAffichage(valeurs);
  const personnalise = objetApplicable(store, modeTelephone, compteId)?.personnaliseParUtilisateur === true;
  ecrireObjet(store, modeTelephone, compteId, { ...v, personnaliseParUtilisateur: personnalise, versionSchema: 2 });
  return v;
}

/** Sets the theme and the form metrics on the document root. */
export function appliquerAuDocument(theme: Theme, v: ValeursAffichage, racine: HTMLElement = document.documentElement): void {
  racine.dataset.theme = theme;
  racine.style.setProperty('--hauteur-champ', `${v.hauteurChampPx}px`);
  racine.style.setProperty('--espacement-libelle', `${v.espacementLibellePx}px`);
}
