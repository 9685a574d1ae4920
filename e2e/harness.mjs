// End-to-end harness: the real program under a private Xvfb display, driven by WebKitWebDriver,
// with its folders (home, image folder, resources, temporary folder) in a fresh temporary tree.
import { spawn, execFileSync } from 'node:child_process';
import { chmodSync, mkdtempSync, mkdirSync, readFileSync, writeFileSync, existsSync, rmSync } from 'node:fs';
import { createServer } from 'node:net';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { WebDriver, Capabilities } from 'selenium-webdriver';
import http from 'selenium-webdriver/http/index.js';

const here = dirname(fileURLToPath(import.meta.url));
export const buildDir = process.env.KIOSKADMIN_BUILD_DIR ?? join(here, '..', 'build');
export const programPath = process.env.KIOSKADMIN_TEST_BINARY ?? join(buildDir, 'src/main/kioskadmin-test');
export const releaseProgramPath = process.env.KIOSKADMIN_BINARY ?? join(buildDir, 'src/main/kioskadmin');
export const configServicePath = join(buildDir, 'tools/config-service/kiosk-config-service');
export const repoSeedPath = join(here, '..', 'tools/config-service/seed.json');
export const readRepoSeed = () => JSON.parse(readFileSync(repoSeedPath, 'utf8'));
// The page is built to talk to the service there; CTest runs the e2e files one at a time for it.
// The port the page was built to reach (CMake passes it; 8811 by default).
export const CONFIG_SERVICE_PORT = Number(process.env.KIOSKADMIN_CONFIG_SERVICE_PORT ?? 8811);

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

export function freePort() {
  return new Promise((resolve, reject) => {
    const server = createServer();
    server.once('error', reject);
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
  });
}

// A private X display of `size` ("WIDTHxHEIGHT"), kept until stop() or the test process ends;
// answers its name (":N") as `display`.
export function startXvfb(size) {
  return new Promise((resolve, reject) => {
    const xvfb = spawn('Xvfb', ['-displayfd', '3', '-screen', '0', `${size}x24`, '-nolisten', 'tcp'], {
      stdio: ['ignore', 'ignore', 'pipe', 'pipe'],
    });
    let text = '';
    xvfb.stdio[3].on('data', (chunk) => {
      text += chunk;
      if (!text.includes('\n')) return;
      resolve({ display: `:${text.trim()}`, stop: () => xvfb.kill() });
      // Kept only as long as the tests run: it must not hold the process open.
      xvfb.stdio[3].destroy();
      xvfb.stderr.destroy();
      xvfb.unref();
    });
    xvfb.once('exit', (code) => reject(new Error(`Xvfb ended (${code})`)));
    process.once('exit', () => xvfb.kill());
  });
}

// One private X display (1080 x 1920, the kiosk's portrait screen) for every test of this process.
let display;
export function startDisplay() {
  display ??= startXvfb('1080x1920').then((xvfb) => xvfb.display);
  return display;
}

// Makes the folders a program run uses; answers their paths and the environment pointing at them.
export function makeSandbox({ imageFolder = true } = {}) {
  const root = mkdtempSync(join(tmpdir(), 'kioskadmin-e2e-'));
  const dirs = {
    root,
    home: join(root, 'home'),
    data: join(root, 'data'),
    cache: join(root, 'cache'),
    config: join(root, 'config'),
    cwd: join(root, 'program'),
    resources: join(root, 'program', 'resources'),
    tmp: join(root, 'tmp'),
    runtime: join(root, 'runtime'),
  };
  for (const dir of Object.values(dirs)) mkdirSync(dir, { recursive: true });
  // The session's runtime folder, as a login gives it: the user's, mode 0700 (the ticket goes there).
  chmodSync(dirs.runtime, 0o700);
  dirs.images = join(dirs.data, 'kioskadmin', 'images');
  if (imageFolder) mkdirSync(dirs.images, { recursive: true });
  const env = {
    HOME: dirs.home,
    XDG_DATA_HOME: dirs.data,
    XDG_CACHE_HOME: dirs.cache,
    XDG_CONFIG_HOME: dirs.config,
    TMPDIR: dirs.tmp,
    XDG_RUNTIME_DIR: dirs.runtime,
    // The web processes may outlive the program by a moment; nothing of theirs must still be
    // writing into the sandbox when it is removed.
    MESA_SHADER_CACHE_DISABLE: 'true',
  };
  return { dirs, env, remove: () => rmSync(root, { recursive: true, force: true, maxRetries: 10, retryDelay: 100 }) };
}

const errorLinesOf = (text) => text.split('\n').filter((line) => line.startsWith('[ERROR] '));

// Runs the test build of the program under WebKitWebDriver. `env` is added to the program's
// environment. Answers a handle with the driver, the program's standard error and its exit status.
export async function startProgram(t, { display, env = {}, sandbox = makeSandbox() } = {}) {
  display ??= await startDisplay();
  const port = await freePort();
  const statusFile = join(sandbox.dirs.root, 'exit-status');
  let stderr = '';
  const driverProcess = spawn('WebKitWebDriver', [`--port=${port}`, '--host=127.0.0.1'], {
    cwd: sandbox.dirs.cwd,
    env: {
      ...process.env,
      ...sandbox.env,
      DISPLAY: display,
      KIOSKADMIN_BINARY: programPath,
      KIOSKADMIN_STATUS_FILE: statusFile,
      ...env,
    },
    stdio: ['ignore', 'pipe', 'pipe'],
  });
  driverProcess.stderr.on('data', (chunk) => (stderr += chunk));
  driverProcess.stdout.on('data', () => {});
  driverProcess.on('exit', (code, signal) => {
    if (process.env.E2E_DEBUG) console.error(`driver ${port} ended: ${code} ${signal}\n${stderr.slice(-3000)}`);
  });

  const caps = new Capabilities({
    'webkitgtk:browserOptions': { binary: join(here, 'launch-program.sh'), args: [] },
  });
  // The driver listens a moment after it starts; a session is asked for only then.
  for (let attempt = 0; ; attempt++) {
    try {
      await fetch(`http://127.0.0.1:${port}/status`);
      break;
    } catch (error) {
      if (attempt > 100 || driverProcess.exitCode !== null) throw new Error(`WebKitWebDriver did not start: ${stderr}`);
      await sleep(100);
    }
  }
  const driver = await WebDriver.createSession(new http.Executor(new http.HttpClient(`http://127.0.0.1:${port}`)), caps);
  await driver.getSession();
  t.after(async () => {
    await Promise.race([driver.quit().catch(() => {}), sleep(5000)]);
    const driverEnded = new Promise((resolve) => driverProcess.exitCode !== null ? resolve() : driverProcess.once('exit', resolve));
    driverProcess.kill();
    await driverEnded;
    // The driver does not always take the program down with it; the next run needs its ports.
    const pid = existsSync(`${statusFile}.pid`) ? Number(readFileSync(`${statusFile}.pid`, 'utf8')) : 0;
    if (pid > 0) {
      try {
        process.kill(pid, 'SIGKILL');
        for (let i = 0; i < 100; i++, await sleep(50)) process.kill(pid, 0);
      } catch {}
    }
    sandbox.remove();
  });

  const program = {
    driver,
    sandbox,
    display,
    // The program's process id (the driver starts it through launch-program.sh).
    pid: () => (existsSync(`${statusFile}.pid`) ? Number(readFileSync(`${statusFile}.pid`, 'utf8')) : 0),
    stderr: () => stderr,
    errorLines: () => errorLinesOf(stderr),
    // The program's standard error comes by its own pipe and may arrive after the answer that
    // followed it: waits up to `ms` for it to satisfy `ready`, then answers it.
    async stderrWhen(ready, ms = 5000) {
      for (const end = Date.now() + ms; !ready(stderr) && Date.now() < end; ) await sleep(50);
      return stderr;
    },
    errorLinesWhen: async (ready, ms) => errorLinesOf(await program.stderrWhen((text) => ready(errorLinesOf(text)), ms)),
    // Waits for the program to end; answers its exit status, or null after `ms`.
    async exitStatus(ms = 10000) {
      for (const end = Date.now() + ms; Date.now() < end; await sleep(100))
        if (existsSync(statusFile)) {
          const text = readFileSync(statusFile, 'utf8').trim();
          if (text) return Number(text);
        }
      return null;
    },
    // Calls a native command as the page does; answers { ok, value }.
    call(cmd, args = {}) {
      return driver.executeAsyncScript(
        `const [cmd, args, done] = arguments;
         const ids = new Uint32Array(2);
         crypto.getRandomValues(ids);
         window['_' + ids[0]] = (value) => done({ ok: true, value });
         window['_' + ids[1]] = (value) => done({ ok: false, value });
         window.__kioskadmin_invoke({ cmd, callback: ids[0], error: ids[1], ...args });`,
        cmd,
        args,
      );
    },
    // Keeps a picture of the display as the user sees it, as `name`, in E2E_SCREENSHOT_DIR when it
    // is set (to look at), else in the sandbox. Under load the view may not have drawn its last
    // change yet, hence the pause. (The driver's own screenshot waits for a composited frame, and
    // the program's web view paints without compositing.)
    async keepPicture(name) {
      await sleep(500);
      const picture = execFileSync('import', ['-window', 'root', 'png:-'], { env: { ...process.env, DISPLAY: display }, maxBuffer: 64 << 20 });
      writeFileSync(join(process.env.E2E_SCREENSHOT_DIR ?? sandbox.dirs.root, name), picture);
    },
    // Closes the main window as a user does with the window's close button.
    closeWindow() {
      execFileSync(join(here, 'close-window.py'), ['Administration de la borne'], { env: { ...process.env, DISPLAY: display } });
    },
    // Runs `script` in the page and answers what it passes to its callback.
    run(script, ...args) {
      return driver.executeAsyncScript(script, ...args);
    },
  };
  return program;
}

// Runs the reference configuration service on 127.0.0.1:CONFIG_SERVICE_PORT in a fresh data folder, seeded with
// `seed` (an object) or the repository's seed; stopped when the test ends. Answers a handle to
// its address, its SQLite file and the requests tests make behind the page's back.
export async function startConfigService(t, { seed } = {}) {
  const root = mkdtempSync(join(tmpdir(), 'kioskadmin-service-'));
  const data = join(root, 'data');
  let seedFile = repoSeedPath;
  if (seed) {
    seedFile = join(root, 'seed.json');
    writeFileSync(seedFile, JSON.stringify(seed));
  }
  // The Chromium tests serve the built page from the development origin, which the service
  // allows only when asked.
  const args = ['--port', String(CONFIG_SERVICE_PORT), '--data', data, '--seed', seedFile, '--allow-origin', 'http://127.0.0.1:1420'];
  const child = spawn(configServicePath, args, {
    stdio: ['ignore', 'pipe', 'pipe'],
  });
  let log = '';
  child.stderr.on('data', (chunk) => (log += chunk));
  const ended = new Promise((resolve) => child.once('exit', (code, signal) => resolve(code ?? signal)));
  // Also if the test process dies first: a left-over service would hold the port for later runs.
  const killOnExit = () => child.kill();
  process.once('exit', killOnExit);
  ended.then(() => process.off('exit', killOnExit));
  const listening = new Promise((resolve, reject) => {
    let out = '';
    child.stdout.on('data', (chunk) => {
      out += chunk;
      const found = /listening on (http:\/\/127\.0\.0\.1:\d+)/.exec(out);
      if (found) resolve(found[1]);
    });
    ended.then((status) => reject(new Error(`configuration service ended (${status}): ${log}`)));
  });
  const url = await listening.catch((error) => {
    rmSync(root, { recursive: true, force: true });
    throw error;
  });
  const stop = async () => {
    if (child.exitCode === null && child.signalCode === null) child.kill('SIGTERM');
    return ended;
  };
  t.after(async () => {
    await stop();
    rmSync(root, { recursive: true, force: true });
  });
  const post = (path, body) =>
    fetch(url + path, { method: 'POST', headers: { 'Content-Type': 'application/json' }, body: JSON.stringify(body) });
  return {
    url,
    database: join(data, 'config-service.sqlite3'),
    log: () => log,
    stop,
    // The record as the service stored it, read from its SQLite file.
    storedRecord() {
      const text = execFileSync('sqlite3', [join(data, 'config-service.sqlite3'), 'SELECT record FROM configuration'], {
        encoding: 'utf8',
      });
      return JSON.parse(text);
    },
    // Ends every session as if unused for a day: the next save must ask for the password again.
    endSessions() {
      execFileSync('sqlite3', ['-cmd', '.timeout 5000', join(data, 'config-service.sqlite3'), 'UPDATE session SET last_used = last_used - 86400']);
    },
    // Changes the stored record behind the service's back, as another configuration service may
    // deliver it (keys missing, values our rules refuse): each key gets its value, or is removed
    // when the value is undefined.
    editStoredRecord(changes) {
      const quote = (text) => `'${text.replaceAll("'", "''")}'`;
      let record = 'record';
      for (const [key, value] of Object.entries(changes))
        record = value === undefined ? `json_remove(${record}, '$.${key}')` : `json_set(${record}, '$.${key}', json(${quote(JSON.stringify(value))}))`;
      execFileSync('sqlite3', ['-cmd', '.timeout 5000', join(data, 'config-service.sqlite3'), `UPDATE configuration SET record = ${record}`]);
    },
    async getRecord() {
      const answer = await fetch(`${url}/configuration`);
      if (!answer.ok) throw new Error(`GET /configuration: ${answer.status}`);
      return answer.json();
    },
    // The one-time setup code the first connection then asks for (made now if none waits), as
    // an installer reads it.
    setupCode() {
      return execFileSync(configServicePath, ['--data', data, '--setup-code'], { encoding: 'utf8' }).trim().split('\n').pop();
    },
    // Status of the protocol's password requests, as the page would send them.
    createPassword: async (id, password) => (await post('/configuration/password', { id, password })).status,
    checkPassword: async (id, password) => (await post('/configuration/password/validation', { id, password })).status,
  };
}

// Answers the program's file chooser on `display` as a user does: waits for it to open, types
// `path` after ctrl+L, then Enter.
export async function answerFileChooser(display, path, { wait = 20000 } = {}) {
  const x = (...args) => execFileSync('xdotool', args, { env: { ...process.env, DISPLAY: display }, encoding: 'utf8' }).trim();
  let dialog = '';
  for (const end = Date.now() + wait; !dialog && Date.now() < end; await sleep(100)) {
    const windows = x('search', '--onlyvisible', '--name', '.*').split('\n').filter(Boolean);
    dialog = windows.find((id) => {
      const name = x('getwindowname', id);
      return name !== 'Administration de la borne' && /ouvrir|open|fichier|file|^$/i.test(name) && !/Geometry: 1x1\b/.test(x('getwindowgeometry', id));
    }) ?? '';
  }
  if (!dialog) throw new Error('the file chooser did not open');
  await sleep(300);
  x('windowfocus', '--sync', dialog);
  x('key', '--clearmodifiers', 'ctrl+l');
  await sleep(200);
  x('type', '--delay', '5', path);
  await sleep(200);
  x('key', 'Return');
}
