// Writes the first screen's markup into the built index.html: after the page's build, the same
// sources are built once more for Node, rendered to a string, and put inside <div id="root">.
// The page's start script gives that markup its behaviour as it stands (app/page-start.ts).

import { mkdtemp, readFile, rm, writeFile } from 'node:fs/promises';
import { join, resolve } from 'node:path';
import { pathToFileURL } from 'node:url';
import { build } from 'vite';

const ENTRY = 'src/first-screen-markup.tsx';
const EMPTY_ROOT = '<div id="root"></div>';

/** @returns {import('vite').Plugin} */
export function firstScreenMarkup() {
  /** @type {import('vite').ResolvedConfig} */
  let config;
  return {
    name: 'kioskadmin:first-screen-markup',
    apply: (userConfig, { command }) => command === 'build' && !userConfig.build?.ssr,
    configResolved(resolved) {
      config = resolved;
    },
    async closeBundle() {
      // Inside the project, so that the bundle's own imports resolve from its node_modules.
      const outDir = await mkdtemp(join(config.root, 'node_modules', '.first-screen-'));
      try {
        await build({
          configFile: config.configFile,
          mode: config.mode,
          logLevel: 'warn',
          build: {
            ssr: ENTRY,
            outDir,
            emptyOutDir: true,
            copyPublicDir: false,
            rolldownOptions: { output: { entryFileNames: 'first-screen-markup.mjs' } },
          },
        });
        const module = await import(pathToFileURL(join(outDir, 'first-screen-markup.mjs')).href);
        const markup = module.firstScreenMarkup();
        if (markup === '') throw new Error('the first screen rendered nothing');
        const page = resolve(config.root, config.build.outDir, 'index.html');
        const html = await readFile(page, 'utf8');
        if (!html.includes(EMPTY_ROOT)) throw new Error(`${page} has no ${EMPTY_ROOT} to fill`);
        // A function, so that "$&" or "$'" in a text is not read as a replacement pattern.
        await writeFile(page, html.replace(EMPTY_ROOT, () => `<div id="root">${markup}</div>`));
      } finally {
        await rm(outDir, { recursive: true, force: true });
      }
    },
  };
}
