// The sending device's label written into every package: a short code drawn
// once per device and kept in the preference store, so it stays the same
// from one export to the next. Informative only: imports never read it.

import { randomHex } from '../platform/crypto';
import { prefs } from '../platform/prefs';

export const CLE_CODE_APPAREIL = 'veldra-appareil-sync-v1';

export function libelleAppareil(): string {
  let code = prefs.get(CLE_CODE_APPAREIL);
  if (!code || !/^[0-9A-F]{6}$/.test(code)) {
    code = randomHex(3).toUpperCase();
    prefs.set(CLE_CODE_APPAREIL, code);
  }
  return `Appareil maître OND-${code}`;
}
