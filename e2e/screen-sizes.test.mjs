// The page whole on X11 screens of other sizes and shapes than the kiosk's, under a window
// manager (openbox) as on a desktop: the window covers the screen, the page keeps its
// 1080 x 1920 layout scaled to fit, the first screen reads whole, and a click on a control at
// its scaled place reaches it.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync, spawn } from 'node:child_process';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { startConfigService, startProgram, startXvfb } from './harness.mjs';
import { see } from './page-locators.mjs';
import { FIRST_SCREEN, PAGE, expectedFit, okButtonShows, pageLayout, readScreen } from './screens.mjs';

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const x = (display, ...args) => execFileSync(args[0], args.slice(1), { env: { ...process.env, DISPLAY: display }, encoding: 'utf8' });

// Openbox on `display`; answers it once it manages the screen.
async function startWindowManager(display) {
  const wm = spawn('openbox', ['--sm-disable'], { env: { ...process.env, DISPLAY: display }, stdio: 'ignore' });
  for (const end = Date.now() + 10000; Date.now() < end; await sleep(100)) {
    if (x(display, 'xprop', '-root', '_NET_SUPPORTING_WM_CHECK').includes('window id')) return wm;
  }
  wm.kill();
  throw new Error('openbox did not start');
}

function windowGeometry(display) {
  const window = x(display, 'xdotool', 'search', '--onlyvisible', '--name', '^Administration de la borne$').trim().split('\n')[0];
  const geometry = x(display, 'xdotool', 'getwindowgeometry', '--shell', window);
  const at = (name) => Number(new RegExp(`^${name}=(-?\\d+)`, 'm').exec(geometry)[1]);
  return { x: at('X'), y: at('Y'), width: at('WIDTH'), height: at('HEIGHT') };
}

const screens = [
  { width: 1080, height: 1920 }, // the kiosk's own: drawn as it is
  { width: 720, height: 1280 },
  { width: 768, height: 1366 },
  { width: 1920, height: 1080 },
  { width: 1366, height: 768 },
  { width: 720, height: 1280, bare: true }, // an X session of the program alone, no window manager
];

for (const screen of screens) {
  const size = `${screen.width}x${screen.height}${screen.bare ? '-bare' : ''}`;
  test(`${size}: the first screen whole, a click at its scaled place`, { timeout: 120000 }, async (t) => {
    const xvfb = await startXvfb(`${screen.width}x${screen.height}`);
    const { display } = xvfb;
    const wm = screen.bare ? null : await startWindowManager(display);
    await startConfigService(t);
    const program = await startProgram(t, { display });
    // The display and its window manager go after the program and its folders.
    t.after(() => {
      wm?.kill();
      xvfb.stop();
    });
    const { driver } = program;
    await see(driver, FIRST_SCREEN.title);
    await see(driver, FIRST_SCREEN.failed);

    // Full screen: the window takes the screen's size, whatever the page's.
    for (const end = Date.now() + 10000; Date.now() < end; await sleep(100)) {
      const at = windowGeometry(display);
      if (at.width === screen.width && at.height === screen.height) break;
    }
    assert.deepEqual(windowGeometry(display), { x: 0, y: 0, width: screen.width, height: screen.height });

    const fit = expectedFit(screen.width, screen.height);
    const layout = await pageLayout(driver);
    assert.deepEqual({ width: layout.width, height: layout.height }, PAGE, 'the page keeps its own layout');

    await program.keepPicture(`x11-${size}.png`);
    const picture = readFileSync(join(process.env.E2E_SCREENSHOT_DIR ?? program.sandbox.dirs.root, `x11-${size}.png`));
    const text = readScreen(picture);
    assert.match(text, /Première connexion/, text);
    assert.match(text, /paramètres\./, text); // the popup's last line
    assert.equal(okButtonShows(picture, fit, layout.ok), true, 'the popup\'s OK button');

    // A click where the user sees OK reaches it: the next step of the wizard shows.
    const point = [fit.x + layout.ok.x * fit.scale, fit.y + layout.ok.y * fit.scale].map((v) => String(Math.round(v)));
    x(display, 'xdotool', 'mousemove', ...point, 'click', '1');
    await see(driver, FIRST_SCREEN.newPassword);
  });
}
