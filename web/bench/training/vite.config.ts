import { defineConfig } from 'vite';
import { fileURLToPath } from 'node:url';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

const root = fileURLToPath(new URL('.', import.meta.url));

// The certificate code on one page, with the application's static files (the issuer's pictures).
export default defineConfig({
  root,
  base: './',
  logLevel: 'warn',
  publicDir: fileURLToPath(new URL('../../public', import.meta.url)),
  build: { outDir: join(tmpdir(), 'veldra-training-bench'), emptyOutDir: true, minify: true },
});
