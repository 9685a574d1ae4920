// The built page in Debian's Chromium: the page's files served, a stand-in for the command entry
// point, a portrait page, the password prompt passed.
import { createServer } from 'node:http';
import { readFile } from 'node:fs/promises';
import { extname, join, normalize, sep } from 'node:path';
import { chromium } from 'playwright-core';
import { buildDir } from './harness.mjs';

const distDir = join(buildDir, 'page', 'dist');
// An origin the service allows; the page's own origin in the program is kiosk://localhost.
const PAGE_PORT = 1420;
const TYPES = { '.html': 'text/html; charset=utf-8', '.js': 'text/javascript; charset=utf-8', '.css': 'text/css; charset=utf-8' };


// Serves the build's page files, nothing outside them.
export async function servePage(t) {
  const server = createServer(async (request, response) => {
    const path = new URL(request.url, 'http://page').pathname;
    const file = normalize(join(distDir, path === '/' ? 'index.html' : decodeURIComponent(path)));
    try {
      if (!file.startsWith(distDir + sep)) throw new Error('outside');
      const body = await readFile(file);
      response.writeHead(200, { 'Content-Type': TYPES[extname(file)] ?? 'application/octet-stream' });
      response.end(body);
    } catch {
      response.writeHead(404).end();
    }
  });
  await new Promise((resolve, reject) => server.once('error', reject).listen(PAGE_PORT, '127.0.0.1', resolve));
  t.after(() => new Promise((resolve) => server.close(resolve)));
  return `http://127.0.0.1:${PAGE_PORT}/`;
}

// Records every command call; answers the image commands with a text made from each name and
// never answers quit, like the program.
export function fakeEntryPoint() {
  window.__calls = [];
  window.__kioskadmin_invoke = ({ cmd, callback, error, ...args }) => {
    window.__calls.push({ cmd, args });
    const answer = (id, value) => setTimeout(() => window[`_${id}`]?.(value));
    if (cmd === 'get_carrousel') answer(callback, args.images.map((name) => btoa(name)));
    else if (cmd === 'get_logo') answer(callback, btoa(args.logo));
    else if (cmd !== 'quit') answer(error, `command ${cmd} not found`);
  };
}

// Types the password and presses OK once the record has arrived: until then the prompt has no
// identifier to check against and OK does nothing, as specified. The record's logo is read right
// after the record is stored, so its call marks the arrival. Waits for the screen behind.
export async function logIn(page) {
  await page.getByLabel('Veuillez rentrer votre mot de passe.').fill('secret');
  await page.waitForFunction(() => window.__calls.some((call) => call.cmd === 'get_logo'));
  await page.getByRole('button', { name: 'OK', exact: true }).click();
  await page.getByRole('button', { name: 'Sauvegarder et quitter' }).waitFor();
}

// Debian's Chromium, headless, with a page of the kiosk's portrait size (taking touches with
// `touch`); closed when the test ends.
export async function openPortraitPage(t, { touch = false } = {}) {
  const browser = await chromium.launch({
    executablePath: '/usr/bin/chromium',
    args: ['--headless', '--no-sandbox', '--disable-gpu', '--disable-background-networking', '--disable-component-update', '--disable-sync', '--no-first-run'],
  });
  t.after(() => browser.close());
  return browser.newPage({ viewport: { width: 1080, height: 1920 }, hasTouch: touch });
}


export async function screenshot(page, name) {
  if (process.env.E2E_SCREENSHOT_DIR) await page.screenshot({ path: join(process.env.E2E_SCREENSHOT_DIR, name) });
}
