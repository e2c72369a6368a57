// The pending conflict list, shared by every screen: package imports and
// Wi-Fi exchanges append to it, the conflict dialog shows its first entry
// while it is not empty. It lives in memory only and starts empty.
//
// The list is replaced, never mutated, so a screen can read it through
// React's useSyncExternalStore(subscribeConflicts, conflitsEnAttente).

import { valeurPartagee } from '../core/sharedValue';

/** Where a conflict came from. */
export type SourceConflit = 'paquet' | 'wifi';

/** Two versions of one record that cannot both stand. */
export interface ConflitEnAttente {
  table: string;
  id: string;
  /** The record as this device holds it (Wi-Fi: the version the collaborator tried to write). */
  local: Record<string, unknown>;
  /** The other version (the package's record, or the owner's current record). */
  distant: Record<string, unknown>;
  source: SourceConflit;
}

const liste = valeurPartagee<readonly ConflitEnAttente[]>(Object.freeze([]));

/** The pending conflicts, oldest first (the same array until the list changes). */
export function conflitsEnAttente(): readonly ConflitEnAttente[] {
  return liste.lire();
}

/** Calls `f` after every change; returns the unsubscribe function. */
export function subscribeConflicts(f: () => void): () => void {
  return liste.abonner(f);
}

/** Appends conflicts after those already pending. */
export function addConflicts(nouveaux: readonly ConflitEnAttente[]): void {
  if (nouveaux.length > 0) liste.ecrire(Object.freeze([...liste.lire(), ...nouveaux]));
}

/** Removes the first conflict (the one just settled). */
export function removeFirstConflict(): void {
  if (liste.lire().length > 0) liste.ecrire(Object.freeze(liste.lire().slice(1)));
}

/** Drops every pending conflict ("Reporter"). */
export function clearConflicts(): void {
  if (liste.lire().length > 0) liste.ecrire(Object.freeze([]));
}

// The outcome of the last choice or postponement, for the screen the user
// is on (a collaborator's module keeps asking to choose otherwise).
const issue = valeurPartagee<{ texte: string }>({ texte: '' });

/** Text of the last outcome of the conflict dialog. */
export const derniereIssueConflit = (): string => issue.lire().texte;

/** Calls `f` after every outcome, even one with the same text as the last. */
export const subscribeConflictOutcome = (f: () => void): (() => void) => issue.abonner(f);

export function announceConflictOutcome(texte: string): void {
  issue.ecrire({ texte });
}
