// The preference store: per-device texts that survive restarts (localStorage).
// Keys begin with "veldra-"; a key followed by "-" and an account id holds that
// account's own copy.

import { createTextStore, type TextStore } from './textStore';

/** The device's preference store. Unreadable contents read as absent; failed writes are ignored. */
export const prefs: TextStore = createTextStore(() => globalThis.localStorage);

/** The per-account form of a preference key. */
export function accountKey(key: string, accountId: string): string {
  return `${key}-${accountId}`;
}
