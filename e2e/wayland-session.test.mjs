// A Wayland kiosk session: the program under sway (headless, software rendering) with
// GDK_BACKEND=wayland. It goes full screen on its own, the first screen reads whole from the
// compositor's own screenshot on the kiosk's screen, a rotated one, a smaller one and one at
// 125 %, and keys typed through the compositor's virtual keyboard reach the wizard's field.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync, spawn } from 'node:child_process';
import { chmodSync, chownSync, mkdirSync, mkdtempSync, readdirSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { startConfigService, startProgram } from './harness.mjs';
import { byButton, byInputLabelledBy, see, shown } from './page-locators.mjs';
import { FIRST_SCREEN, PAGE, expectedFit, okButtonShows, pageLayout, pngSize, readScreen } from './screens.mjs';

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const installed = (name) => {
  try {
    execFileSync('sh', ['-c', `command -v ${name}`], { stdio: 'ignore' });
    return true;
  } catch {
    return false;
  }
};

// sway refuses to run as root (it cannot drop the privileges it would keep): as root it runs as
// nobody, in a runtime folder of nobody's; root's clients reach its socket all the same.
const NOBODY = { uid: 65534, gid: 65534 };

// A headless sway with one output of `size`; answers its environment for clients, swaymsg and
// stop().
async function startSway(size) {
  const root = mkdtempSync(join(tmpdir(), 'kioskadmin-sway-'));
  const runtime = join(root, 'runtime');
  mkdirSync(runtime, { mode: 0o700 });
  const asRoot = process.getuid() === 0;
  if (asRoot) {
    chmodSync(root, 0o755); // for nobody to reach its runtime folder and config
    chownSync(runtime, NOBODY.uid, NOBODY.gid);
  }
  const config = join(root, 'config');
  writeFileSync(config, `output HEADLESS-1 resolution ${size}\ndefault_border none\nxwayland disable\n`, { mode: 0o644 });
  const env = {
    ...process.env,
    XDG_RUNTIME_DIR: runtime,
    WLR_BACKENDS: 'headless',
    WLR_RENDERER: 'pixman',
    WLR_LIBINPUT_NO_DEVICES: '1',
  };
  delete env.DISPLAY;
  delete env.WAYLAND_DISPLAY;
  let log = '';
  const sway = spawn('sway', ['-c', config], { env, stdio: ['ignore', 'ignore', 'pipe'], ...(asRoot ? NOBODY : {}) });
  sway.stderr.on('data', (chunk) => (log += chunk).length > 100000 && (log = log.slice(-50000)));
  const ended = new Promise((resolve) => sway.once('exit', resolve));
  const stop = async () => {
    sway.kill();
    await ended;
    rmSync(root, { recursive: true, force: true });
  };
  let socket;
  for (const end = Date.now() + 15000; !socket && Date.now() < end; await sleep(100)) {
    if (sway.exitCode !== null) break;
    socket = readdirSync(runtime).find((name) => name.startsWith('sway-ipc.'));
  }
  if (!socket) {
    await stop();
    return { failed: `sway did not start: ${log.slice(-2000)}` };
  }
  const client = { XDG_RUNTIME_DIR: runtime, WAYLAND_DISPLAY: 'wayland-1', SWAYSOCK: join(runtime, socket) };
  const clientEnv = { ...process.env, ...client };
  delete clientEnv.DISPLAY;
  const run = (command, ...args) => execFileSync(command, args, { env: clientEnv, maxBuffer: 64 << 20 });
  return { client, run, stop, swaymsg: (...args) => JSON.parse(run('swaymsg', '-r', ...args).toString()) };
}

// The program's window in sway's tree.
function programWindow(sway) {
  const find = (node) => (node.name === 'Administration de la borne' ? node : [...(node.nodes ?? []), ...(node.floating_nodes ?? [])].map(find).find(Boolean));
  return find(sway.swaymsg('-t', 'get_tree'));
}

const screens = [
  { output: ['resolution', '1080x1920', 'transform', 'normal', 'scale', '1'], logical: [1080, 1920], name: '1080x1920' },
  { output: ['transform', '90'], logical: [1920, 1080], name: '1080x1920-rotated' },
  { output: ['resolution', '720x1280', 'transform', 'normal'], logical: [720, 1280], name: '720x1280' },
  { output: ['resolution', '1080x1920', 'scale', '1.25'], logical: [864, 1536], name: '1080x1920-125' },
];

test('under sway: full screen, the first screen whole at each size, typing through the virtual keyboard', { timeout: 240000 }, async (t) => {
  const missing = ['sway', 'swaymsg', 'grim', 'wtype'].filter((name) => !installed(name));
  const cannot = (why) => {
    // CI has the packages and runs sway as nobody: there it must work.
    if (process.env.CI) assert.fail(why);
    t.skip(`no Wayland compositor here: ${why}`);
  };
  if (missing.length > 0) return cannot(`${missing.join(', ')} not installed (scripts/install-deps installs them)`);
  const sway = await startSway('1080x1920');
  if (sway.failed) return cannot(sway.failed);

  let program;
  try {
    await startConfigService(t);
    program = await startProgram(t, { display: '', env: { ...sway.client, DISPLAY: '', GDK_BACKEND: 'wayland' } });
  } finally {
    t.after(sway.stop); // after the program and its folders
  }
  const { driver } = program;
  await see(driver, FIRST_SCREEN.title);
  await see(driver, FIRST_SCREEN.failed);

  for (const screen of screens) {
    await t.test(screen.name, async () => {
      sway.swaymsg('output', 'HEADLESS-1', ...screen.output);
      let window;
      for (const end = Date.now() + 10000; Date.now() < end; await sleep(100)) {
        window = programWindow(sway);
        if (window?.rect.width === screen.logical[0] && window?.rect.height === screen.logical[1]) break;
      }
      assert.equal(window?.fullscreen_mode, 1, 'full screen on its own');
      assert.equal(window.app_id, 'org.kioskadmin.Administration', 'the identifier a session rule names');
      assert.deepEqual([window.rect.width, window.rect.height], screen.logical);
      await sleep(1000); // the page is laid out and drawn again at its new scale
      const layout = await pageLayout(driver);
      assert.deepEqual({ width: layout.width, height: layout.height }, PAGE, 'the page keeps its own layout');

      const picture = sway.run('grim', '-');
      if (process.env.E2E_SCREENSHOT_DIR) writeFileSync(join(process.env.E2E_SCREENSHOT_DIR, `wayland-${screen.name}.png`), picture);
      const text = readScreen(picture);
      assert.match(text, /Première connexion/, text);
      assert.match(text, /paramètres\./, text);
      // The screenshot has the output's own pixels: the page fills it as it fills the window.
      const { width, height } = pngSize(picture);
      assert.equal(okButtonShows(picture, expectedFit(width, height), layout.ok), true, 'the popup\'s OK button');
    });
  }

  // The wizard through the keyboard as the compositor delivers it (at the last size, 125 %):
  // Return on OK, then the new password typed into its field.
  await driver.executeScript('arguments[0].focus()', await shown(driver, byButton('OK')));
  // The seat has a keyboard only while wtype's virtual one lives: the program binds it a moment
  // after it appears, so the keys wait that moment.
  const type = (...args) => sway.run('wtype', '-s', '700', ...args);
  type('-k', 'Return');
  const field = await shown(driver, byInputLabelledBy(FIRST_SCREEN.newPassword));
  await driver.executeScript('arguments[0].focus()', field);
  type('Borne été 2024');
  for (const end = Date.now() + 5000; Date.now() < end && (await field.getAttribute('value')) !== 'Borne été 2024'; ) await sleep(100);
  assert.equal(await field.getAttribute('value'), 'Borne été 2024');
});
