// What the help screen says about one module, derived from its definition.

import type { ModuleDef } from '../core/catalogue/types';

/** Name of the module's document, or "Document A4" when it has none. */
export function documentAssocie(m: ModuleDef): string {
  return m.documents[0]?.nom ?? 'Document A4';
}

/** Labels of the required fields, or of the first four fields when none is required. */
export function champsAConnaitre(m: ModuleDef): string {
  const requis = m.champs.filter((c) => c.obligatoire);
  return (requis.length > 0 ? requis : m.champs.slice(0, 4)).map((c) => c.libelle).join(', ');
}

/** Label of the module's tab. */
export function libelleOnglet(m: ModuleDef): string {
  return m.nomCourt || m.nom;
}
