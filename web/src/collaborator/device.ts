// The label a collaborator's browser gives the master device at join and login,
// so the owner can tell the connected devices apart. First match wins.

const REGLES: readonly (readonly [RegExp, string])[] = [
  [/android/i, 'Téléphone / Tablette Android'],
  [/iphone|ipad|ios/i, 'iPhone / iPad'],
  [/windows/i, 'Ordinateur Windows'],
  [/mac/i, 'Ordinateur Mac'],
];

export const LIBELLE_NAVIGATEUR = 'Navigateur collaborateur';

/** Device label for a user-agent text. */
export function libelleAppareil(userAgent: unknown): string {
  const ua = typeof userAgent === 'string' ? userAgent : '';
  for (const [motif, libelle] of REGLES) if (motif.test(ua)) return libelle;
  return LIBELLE_NAVIGATEUR;
}

/** Label of this browser. */
export function libelleCetAppareil(): string {
  return libelleAppareil(typeof navigator === 'undefined' ? '' : navigator.userAgent);
}
