// Browser tests: Debian's Chromium against the front end served by the host
// itself (`veldra-ondivo --serve`), so the asset store is part of what is tested.
import { defineConfig } from '@playwright/test';
import { LAN_HOST, hostBinary, serveUrl } from './e2e/host-env';

export default defineConfig({
  testDir: './e2e',
  testMatch: /.*\.e2e\.ts$/,
  outputDir: './test-results',
  fullyParallel: false,
  workers: Number(process.env.E2E_WORKERS ?? 1),
  retries: 0,
  forbidOnly: true,
  timeout: 30_000,
  expect: { timeout: 5_000 },
  reporter: [['list']],
  use: {
    browserName: 'chromium',
    baseURL: serveUrl(),
    headless: true,
    locale: 'fr-FR',
    acceptDownloads: true,
    trace: 'off',
    launchOptions: {
      executablePath: '/usr/bin/chromium',
      args: [
        '--no-sandbox',
        '--disable-gpu',
        '--disable-background-networking',
        '--disable-component-update',
        '--disable-sync',
        `--host-resolver-rules=MAP ${LAN_HOST} 127.0.0.1`,
      ],
    },
  },
  webServer: {
    command: `"${hostBinary()}" --serve --port ${new URL(serveUrl()).port}`,
    url: serveUrl(),
    reuseExistingServer: false,
    timeout: 30_000,
    stdout: 'pipe',
    stderr: 'pipe',
  },
});
