// A draft is what a half-filled form leaves on the device: a plain object under its own key,
// read back on the next visit. Whatever else is found there (a damaged value, an array) counts as no draft.
import type { TextStore } from './textStore';

export function readDraft(store: TextStore, key: string): Record<string, unknown> {
  const v = store.getJson(key);
  return typeof v === 'object' && v !== null && !Array.isArray(v) ? (v as Record<string, unknown>) : {};
}

export function writeDraft(store: TextStore, key: string, value: object): void {
  store.setJson(key, value);
}

export function clearDraft(store: TextStore, key: string): void {
  store.remove(key);
}
