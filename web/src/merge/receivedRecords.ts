// Records arriving from a file (backup or package) are checked before they
// reach a table: an element that is not an object with a non-empty text `id`
// has no place in a module table.

/** A record read from a file: any members, but an object with a usable id. */
export type FicheRecue = Record<string, unknown> & { id: string };

export function estFicheRecue(v: unknown): v is FicheRecue {
  return !!v && typeof v === 'object' && !Array.isArray(v) && typeof (v as { id?: unknown }).id === 'string' && (v as { id: string }).id !== '';
}

/** A plain JSON object (not null, not an array). */
export function estObjet(v: unknown): v is Record<string, unknown> {
  return !!v && typeof v === 'object' && !Array.isArray(v);
}
