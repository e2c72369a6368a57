// Where the host binary is and on which port it serves: shared by the
// Playwright configuration and the fixtures.
import { dirname, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

const webDir = resolve(dirname(fileURLToPath(import.meta.url)), '..');

/** The host executable; E2E_HOST_BIN overrides the default build output. */
export function hostBinary(): string {
  return process.env.E2E_HOST_BIN ?? resolve(webDir, '..', 'build', 'veldra-ondivo');
}

/** Address of the page served by `--serve`; run.mjs sets E2E_PORT to a free port. */
export function serveUrl(): string {
  return `http://127.0.0.1:${Number(process.env.E2E_PORT ?? 47911)}/`;
}

/** Host name Chromium resolves to 127.0.0.1 and treats as an ordinary, non-secure origin. */
export const LAN_HOST = 'ferme-lan.test';
