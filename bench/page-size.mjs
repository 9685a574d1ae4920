#!/usr/bin/env node
// Prints the built page's script and style sizes, raw and Brotli-compressed, beside the
// sizes of the page we replace. Run after a build: node bench/page-size.mjs
import { existsSync, readdirSync, readFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { brotliCompressSync, constants } from 'node:zlib';

// The page's own build (npm run build) or, failing that, the one CMake packs into the program.
const top = join(dirname(fileURLToPath(import.meta.url)), '..');
const assets = [join(top, 'page', 'dist', 'assets'), join(top, 'build', 'page', 'dist', 'assets')].find((dir) =>
  existsSync(dir),
) ?? join(top, 'page', 'dist', 'assets');
const baseline = { script: 536_663, style: 19_215 };

let files;
try {
  files = readdirSync(assets);
} catch {
  console.error(`no build output in ${assets}: run "npm run build" in page/ first`);
  process.exit(1);
}

function measure(extension) {
  let raw = 0;
  let brotli = 0;
  const names = files.filter((name) => name.endsWith(extension));
  for (const name of names) {
    const bytes = readFileSync(join(assets, name));
    raw += bytes.length;
    brotli += brotliCompressSync(bytes, {
      params: { [constants.BROTLI_PARAM_QUALITY]: 11, [constants.BROTLI_PARAM_SIZE_HINT]: bytes.length },
    }).length;
  }
  return { names, raw, brotli };
}

// The script the first render waits for: the document's module and the files it preloads.
function firstRender() {
  const html = readFileSync(join(assets, '..', 'index.html'), 'utf8');
  const names = [...html.matchAll(/<(?:script type="module"[^>]* src|link rel="modulepreload"[^>]* href)="\/assets\/([^"]+\.js)"/g)].map(
    (match) => match[1],
  );
  let raw = 0;
  for (const name of names) raw += readFileSync(join(assets, name)).length;
  return { names, raw };
}

const kb = (bytes) => `${(bytes / 1000).toFixed(1)} KB`;
const rows = [
  ['script', measure('.js'), baseline.script],
  ['style', measure('.css'), baseline.style],
];
console.log('part     files  raw         brotli      original raw  raw vs original');
for (const [part, size, original] of rows) {
  const ratio = `${((size.raw / original) * 100).toFixed(0)} %`;
  console.log(
    `${part.padEnd(8)} ${String(size.names.length).padEnd(6)} ${kb(size.raw).padEnd(11)} ${kb(size.brotli).padEnd(11)} ${kb(original).padEnd(13)} ${ratio}`,
  );
}

const first = firstRender();
const target = 250_000;
const script = measure('.js');
// The on-screen keyboard's file loads only on kiosks without a touch keyboard of their own, at
// the first touch on a text field: the page we replace had none, hence its own line.
const keyboard = script.names.filter((name) => name.startsWith('touch-keyboard-'));
const keyboardRaw = keyboard.reduce((sum, name) => sum + readFileSync(join(assets, name)).length, 0);
const withKeyboardTarget = 600_000;
console.log(
  `\nfirst-render script: ${first.names.length} file(s), ${kb(first.raw)} (target <= ${kb(target)}: ${first.raw <= target ? 'met' : 'NOT met'}); ` +
    `whole script after every panel: ${kb(script.raw - keyboardRaw)} (target <= ${kb(baseline.script)}: ${script.raw - keyboardRaw <= baseline.script ? 'met' : 'NOT met'})` +
    `\non-screen keyboard: ${keyboard.length} file(s), ${kb(keyboardRaw)}; every script with it: ${kb(script.raw)} (target <= ${kb(withKeyboardTarget)}: ${script.raw <= withKeyboardTarget ? 'met' : 'NOT met'})`,
);
