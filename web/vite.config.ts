import { defineConfig } from 'vitest/config';
import react from '@vitejs/plugin-react';

export default defineConfig({
  base: './',
  plugins: [react()],
  build: { outDir: 'dist', emptyOutDir: true, assetsDir: 'assets' },
  test: {
    environment: 'jsdom',
    globals: true,
    include: ['src/**/*.test.{ts,tsx}', 'eslint.config.test.ts'],
    // Tests wait for states; a busy 2-core machine must not turn a slow render into a failure.
    testTimeout: 30_000,
  },
});
