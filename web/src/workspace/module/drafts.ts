// Form drafts of new records, one per module and data kind, kept on the
// device so that a half-typed record survives leaving the screen.
import type { ModuleDef, Valeurs } from '../../core/catalogue';
import { prefs } from '../../platform/prefs';
import type { TextStore } from '../../platform/textStore';

export function draftKey(moduleId: string, formation: boolean): string {
  return `veldra-draft-${moduleId}-${formation ? 'form' : 'op'}`;
}

/** The stored draft; an unreadable one counts as empty. */
export function readDraft(moduleId: string, formation: boolean, store: TextStore = prefs): Valeurs {
  const v = store.getJson(draftKey(moduleId, formation));
  return typeof v === 'object' && v !== null && !Array.isArray(v) ? (v as Valeurs) : {};
}

export function writeDraft(moduleId: string, formation: boolean, values: Valeurs, store: TextStore = prefs): void {
  store.setJson(draftKey(moduleId, formation), values);
}

export function clearDraft(moduleId: string, formation: boolean, store: TextStore = prefs): void {
  store.remove(draftKey(moduleId, formation));
}

/** Draft values over the defaults: a missing or empty draft value takes the default. */
export function overlayDraft(module: ModuleDef, defaults: Valeurs, draft: Valeurs): Valeurs {
  const out: Valeurs = { ...defaults };
  for (const f of module.champs) {
    const d = draft[f.cle];
    if (d !== undefined && d !== '') out[f.cle] = d;
  }
  return out;
}
