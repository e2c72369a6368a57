// Browser tests reach the platform operations through window.__veldraTest,
// installed only when the page address carries ?e2e=1.

import { bytesToBase64, textToBase64 } from './base64';
import { hasDesktopHost, hasMobileHost, hasNativeHost } from './host';
import { saveLocalFile } from './saveFile';

const crochets = { saveLocalFile, bytesToBase64, textToBase64, hasDesktopHost, hasMobileHost, hasNativeHost };

declare global {
  interface Window {
    __veldraTest?: Partial<typeof crochets> & Record<string, unknown>;
  }
}

export function installerCrochetsE2e(): void {
  if (typeof window === 'undefined') return;
  if (new URLSearchParams(window.location.search).get('e2e') !== '1') return;
  window.__veldraTest = { ...window.__veldraTest, ...crochets };
}
