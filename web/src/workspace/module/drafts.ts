// Form drafts of new records, one per module and data kind, kept on the
// device so that a half-typed record survives leaving the screen.
import type { ModuleDef, Valeurs } from '../../core/catalogue';
import { clearDraft, readDraft, writeDraft } from '../../platform/drafts';
import { prefs } from '../../platform/prefs';
import type { TextStore } from '../../platform/textStore';

export function draftKey(moduleId: string, formation: boolean): string {
  return `veldra-draft-${moduleId}-${formation ? 'form' : 'op'}`;
}

/** The stored draft; an unreadable one counts as empty. */
export function readModuleDraft(moduleId: string, formation: boolean, store: TextStore = prefs): Valeurs {
  return readDraft(store, draftKey(moduleId, formation)) as Valeurs;
}

export function writeModuleDraft(moduleId: string, formation: boolean, values: Valeurs, store: TextStore = prefs): void {
  writeDraft(store, draftKey(moduleId, formation), values);
}

export function clearModuleDraft(moduleId: string, formation: boolean, store: TextStore = prefs): void {
  clearDraft(store, draftKey(moduleId, formation));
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
