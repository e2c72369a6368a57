// Default page orientation per document kind, remembered per device in the
// preference store (never journaled nor synchronised).

import { prefs } from '../platform/prefs';
import type { Orientation } from './pageProfiles';

/** The document kinds that carry an orientation. */
export type TypeDocument = 'fiche' | 'liste' | 'vierge' | 'contrat';

/** The stored record: one orientation per kind plus the last one chosen. */
export type PreferencesOrientation = Record<TypeDocument | 'derniere', Orientation>;

/** Preference store key. */
export const CLE_ORIENTATION = 'veldra-doc-orientation-v1';

const RECOMMANDEES: Readonly<PreferencesOrientation> = Object.freeze({
  fiche: 'portrait',
  liste: 'landscape',
  vierge: 'landscape',
  contrat: 'portrait',
  derniere: 'portrait',
});

const CLES = Object.keys(RECOMMANDEES) as (keyof PreferencesOrientation)[];

const estOrientation = (v: unknown): v is Orientation => v === 'portrait' || v === 'landscape';

/** The recommended orientation of a kind. */
export function orientationRecommandee(type: TypeDocument): Orientation {
  return RECOMMANDEES[type] ?? 'portrait';
}

/** The recommended record (a fresh copy). */
export function preferencesRecommandees(): PreferencesOrientation {
  return { ...RECOMMANDEES };
}

/** The stored preferences; every missing or unrecognised value takes its kind's default. */
export function readOrientationPreferences(): PreferencesOrientation {
  const out = preferencesRecommandees();
  const stored = prefs.getJson(CLE_ORIENTATION);
  if (stored === null || typeof stored !== 'object' || Array.isArray(stored)) return out;
  const rec = stored as Record<string, unknown>;
  for (const k of CLES) if (estOrientation(rec[k])) out[k] = rec[k];
  return out;
}

/** The stored orientation of one kind. */
export function readOrientation(type: TypeDocument): Orientation {
  return readOrientationPreferences()[type] ?? 'portrait';
}

/** Stores one kind's orientation (also as the last one chosen) and returns the new record. */
export function saveOrientation(type: TypeDocument, orientation: Orientation): PreferencesOrientation {
  const rec = readOrientationPreferences();
  const o: Orientation = orientation === 'landscape' ? 'landscape' : 'portrait';
  rec[type] = o;
  rec.derniere = o;
  prefs.setJson(CLE_ORIENTATION, rec);
  return rec;
}

/** Forgets the stored preferences and returns the recommended record. */
export function reinitialiserOrientations(): PreferencesOrientation {
  prefs.remove(CLE_ORIENTATION);
  return preferencesRecommandees();
}
