// What the conflict dialog shows for one conflict: heading parts, column
// titles and one row per business field, labelled from the catalogue.

import { champParCle, moduleParTable } from '../core/catalogue';
import { CLES_TECHNIQUES } from '../core/records';
import { versionDe } from './table';
import type { ConflitEnAttente } from './pendingConflicts';

export interface LigneConflit {
  cle: string;
  libelle: string;
  local: string;
  distant: string;
  /** The two texts differ: the row is highlighted. */
  differe: boolean;
}

export interface VueConflit {
  titre: string;
  nomModule: string;
  idCourt: string;
  badge: string;
  colonneLocale: string;
  colonneDistante: string;
  lignes: LigneConflit[];
}

export const VALEUR_ABSENTE = '—';

const BADGES: Record<ConflitEnAttente['source'], string> = {
  wifi: 'Conflit Wi-Fi (HTTP 409)',
  paquet: 'Conflit paquet local (.json)',
};

const techniques: ReadonlySet<string> = new Set(CLES_TECHNIQUES);

/** A value as the dialog writes it; "—" when missing. */
export function texteValeur(v: unknown): string {
  if (v === undefined || v === null) return VALEUR_ABSENTE;
  if (typeof v === 'object') return JSON.stringify(v);
  return String(v);
}

/** Title line for `restants` pending conflicts. */
export function titreConflits(restants: number): string {
  return `Conflit de synchronisation (${restants} ${restants > 1 ? 'restants' : 'restant'})`;
}

/**
 * The dialog's content for `conflit`, with `restants` conflicts pending. Keys
 * of the local record come first in their order, then those found only in
 * the other; the seven technical keys are left out.
 */
export function vueConflit(conflit: ConflitEnAttente, restants: number): VueConflit {
  const module = moduleParTable(conflit.table);
  const cles = [...Object.keys(conflit.local), ...Object.keys(conflit.distant).filter((k) => !Object.hasOwn(conflit.local, k))];
  const lignes = cles
    .filter((cle) => !techniques.has(cle))
    .map((cle) => {
      const local = texteValeur(conflit.local[cle]);
      const distant = texteValeur(conflit.distant[cle]);
      const libelle = (module && champParCle(module, cle)?.libelle) || cle;
      return { cle, libelle, local, distant, differe: local !== distant };
    });
  return {
    titre: titreConflits(restants),
    nomModule: module?.nom ?? conflit.table,
    idCourt: String(conflit.id).slice(0, 12),
    badge: BADGES[conflit.source] ?? BADGES.paquet,
    colonneLocale: `Ma version locale (v${versionDe(conflit.local)})`,
    colonneDistante: `Version distante / Maître (v${versionDe(conflit.distant)})`,
    lignes,
  };
}
