/// <reference types="vitest/config" />
import { defineConfig } from 'vite';
import react from '@vitejs/plugin-react';
import { firstScreenMarkup } from './vite/first-screen-markup.js';

// The build output is what the program embeds: dist/index.html and hashed files under dist/assets/.
export default defineConfig({
  base: '/',
  plugins: [react(), firstScreenMarkup()],
  // The on-screen keyboard's build for current engines, without the older ones' polyfills.
  resolve: { alias: [{ find: /^simple-keyboard$/, replacement: 'simple-keyboard/build/index.modern.esm.js' }] },
  // The record's field list lives beside the page, read by the service's build too.
  server: { port: 1420, strictPort: true, fs: { allow: ['.', '../record'] } },
  build: {
    outDir: 'dist',
    assetsDir: 'assets',
    sourcemap: false,
    // The web view supports module preloading natively: no polyfill.
    modulePreload: { polyfill: false },
  },
  test: {
    environment: 'jsdom',
    setupFiles: ['./src/test/setup.ts'],
    include: ['src/**/*.test.{ts,tsx}'],
    restoreMocks: true,
    unstubGlobals: true,
    // Generous: the suite shares two cores with native builds and end-to-end tests.
    testTimeout: 30000,
  },
});
