// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { libelleAppareil } from './device';

describe('libelleAppareil', () => {
  it.each([
    ['Mozilla/5.0 (Linux; Android 10; TECNO KE5) AppleWebKit/537.36 Chrome/120 Mobile Safari/537.36', 'Téléphone / Tablette Android'],
    ['Mozilla/5.0 (iPhone; CPU iPhone OS 16_0 like Mac OS X) AppleWebKit/605.1.15', 'iPhone / iPad'],
    ['Mozilla/5.0 (iPad; CPU OS 15_4 like Mac OS X)', 'iPhone / iPad'],
    ['SomeBrowser/1.0 (iOS 17)', 'iPhone / iPad'],
    ['Mozilla/5.0 (Windows NT 10.0; Win64; x64) Chrome/120', 'Ordinateur Windows'],
    ['Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_7) Safari/605.1.15', 'Ordinateur Mac'],
    ['Mozilla/5.0 (X11; Linux x86_64) Chrome/120', 'Navigateur collaborateur'],
    // first match wins, whatever the case
    ['ANDROID on a WINDOWS emulator', 'Téléphone / Tablette Android'],
    ['', 'Navigateur collaborateur'],
    [undefined, 'Navigateur collaborateur'],
  ])('%s → %s', (ua, libelle) => {
    expect(libelleAppareil(ua)).toBe(libelle);
  });
});
