import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { defineConfig } from 'vite';

// Bundles the document operations into one page for the browser benchmark;
// the PDF generator stays a chunk of its own, as in the application.
export default defineConfig({
  root: fileURLToPath(new URL('.', import.meta.url)),
  base: './',
  logLevel: 'warn',
  build: { outDir: join(tmpdir(), 'veldra-documents-bench'), emptyOutDir: true, minify: true },
});
