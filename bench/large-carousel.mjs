// The page with a large carousel, in the real program's web view under Xvfb: the time from the
// answer of the last "Ajouter une image" to every carousel picture drawn, and the memory of the
// web process, beside the same run with small pictures.
//   node bench/large-carousel.mjs [pictures] [MB each]     (build first; default 10 × 4 MB)
import { execFileSync } from 'node:child_process';
import { copyFileSync, mkdirSync, readFileSync, readdirSync } from 'node:fs';
import { join } from 'node:path';
import { By, until } from '../e2e/node_modules/selenium-webdriver/index.js';
import {
  answerFileChooser,
  makeSandbox,
  readRepoSeed,
  startConfigService,
  startDisplay,
  startProgram,
} from '../e2e/harness.mjs';

const count = Number(process.argv[2] ?? 10);
const megabytes = Number(process.argv[3] ?? 4);
const WAIT = 120000;

// A PNG of random pixels barely compresses: side² × 3 bytes is about its size.
function makePicture(file, bytes, seed) {
  const side = Math.ceil(Math.sqrt(bytes / 3));
  execFileSync('convert', ['-seed', String(seed), '-size', `${side}x${side}`, 'xc:', '+noise', 'Random', '-define', 'png:compression-level=0', file]);
}

function webProcessMemory(programPid) {
  // The web process is a descendant of the program.
  const parents = new Map();
  for (const entry of readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = readFileSync(`/proc/${entry}/stat`, 'utf8');
      parents.set(Number(entry), { ppid: Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]), comm: stat.slice(stat.indexOf('(') + 1, stat.lastIndexOf(')')) });
    } catch {}
  }
  const descends = (pid) => {
    for (let p = pid; p > 1; p = parents.get(p)?.ppid ?? 0) if (p === programPid) return true;
    return false;
  };
  for (const [pid, { comm }] of parents) {
    if (comm.startsWith('WebKitWebProces') && descends(pid)) {
      const status = readFileSync(`/proc/${pid}/status`, 'utf8');
      const kb = (field) => Number(new RegExp(`${field}:\\s+(\\d+)`).exec(status)[1]);
      return { rssMB: kb('VmRSS') / 1024, peakMB: kb('VmHWM') / 1024 };
    }
  }
  return { rssMB: NaN, peakMB: NaN };
}

async function run(label, bytes) {
  const cleanups = [];
  const t = { after: (fn) => cleanups.push(fn) };
  try {
    const sandbox = makeSandbox();
    const outside = join(sandbox.dirs.root, 'pictures');
    mkdirSync(outside);
    const names = [];
    for (let i = 1; i <= count; i++) {
      const name = `grande-${i}.png`;
      makePicture(join(i < count ? sandbox.dirs.images : outside, name), bytes, i);
      names.push(name);
    }
    const seed = { ...readRepoSeed(), imagesCarrousel: names.slice(0, -1) };
    for (const name of ['bandeau-1.png', 'logo.png']) copyFileSync(join('packaging/sample-images', name), join(sandbox.dirs.images, name));
    const service = await startConfigService(t, { seed });
    await service.createPassword(seed._id, '1234');
    const display = await startDisplay();
    const program = await startProgram(t, { display, sandbox });
    const { driver } = program;
    await (await driver.wait(until.elementLocated(By.css('input[type="password"]')), WAIT)).sendKeys('1234');
    await (await driver.findElement(By.xpath('//button[normalize-space()="OK"]'))).click();
    await driver.wait(until.elementLocated(By.css('.carrousel-images')), WAIT);
    const drawn = (n) => async () =>
      driver.executeScript(`const imgs = [...document.querySelectorAll('.carrousel-images img')];
        return imgs.length === ${n} && imgs.every((img) => img.complete && img.naturalWidth > 0);`);
    await driver.wait(drawn(count - 1), WAIT);
    const programPid = Number(readFileSync(join(sandbox.dirs.root, 'exit-status.pid'), 'utf8'));
    const before = webProcessMemory(programPid);

    // Notes in the page when the chooser's answer arrives: the host's entry point cannot be
    // replaced, so the one-shot answer functions are wrapped as they appear; the chooser's answer
    // is the first one called after the click.
    await driver.executeScript(`
      const wrapped = new WeakSet();
      window.__watch = setInterval(() => {
        for (const key of Object.keys(window)) {
          const settle = window[key];
          if (!/^_\\d+$/.test(key) || typeof settle !== 'function' || wrapped.has(settle)) continue;
          const stamped = (value) => { window.__answeredAt ??= performance.now(); const t0 = performance.now(); settle(value); (window.__answers ??= []).push([t0, performance.now()]); };
          wrapped.add(stamped);
          window[key] = stamped;
        }
      }, 2);`);
    await (await driver.findElement(By.xpath('//button[normalize-space()="Ajouter une image"]'))).click();
    await answerFileChooser(display, join(outside, names.at(-1)));
    const [ms, ...answers] = await driver.executeAsyncScript(
      `const done = arguments[0];
       const check = () => {
         const imgs = [...document.querySelectorAll('.carrousel-images img')];
         if (window.__answeredAt && imgs.length === ${count} && imgs.every((img) => img.complete && img.naturalWidth > 0))
           requestAnimationFrame(() => { clearInterval(window.__watch); done([performance.now() - window.__answeredAt, ...window.__answers.map(([a, b]) => (a - window.__answeredAt).toFixed(0) + '+' + (b - a).toFixed(0))]); });
         else requestAnimationFrame(check);
       };
       check();`,
    );
    const after = webProcessMemory(programPid);
    // The page stays usable: a setting still answers at once.
    const click = await driver.executeScript(`const t0 = performance.now(); document.querySelector('.images-button').focus(); return performance.now() - t0;`);
    console.log(
      `${label.padEnd(26)} last answer → ${count} drawn: ${ms.toFixed(0).padStart(6)} ms   web process RSS ${before.rssMB.toFixed(0)} → ${after.rssMB.toFixed(0)} MB (peak ${after.peakMB.toFixed(0)} MB)   focus ${click.toFixed(1)} ms   answers ${answers.join(' ')}`,
    );
  } finally {
    for (const fn of cleanups.reverse()) await fn();
  }
}

await run(`baseline ${count} × 20 KB`, 20 * 1024);
await run(`${count} × ${megabytes} MB`, megabytes * 1024 * 1024);
process.exit(0);
