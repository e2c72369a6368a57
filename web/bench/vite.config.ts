import { defineConfig } from 'vite';
import { fileURLToPath } from 'node:url';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

const root = fileURLToPath(new URL('.', import.meta.url));

// Bundles the data core into one page for the browser benchmarks.
export default defineConfig({
  root,
  base: './',
  logLevel: 'warn',
  // built outside the tree: nothing to ignore or clean in the repository
  build: { outDir: join(tmpdir(), 'veldra-datacore-bench'), emptyOutDir: true, minify: true },
});
