#!/usr/bin/env node
// The on-screen keyboard's speed in the real program's web view under Xvfb, at the password
// prompt: from a touch on the field to the keyboard painted, the first time (its file fetched
// and run) and later; from a key's press to its character painted in the field; beside the
// targets (100 ms for the first showing, one frame for the rest).
// Run after a build: node bench/touch-keyboard.mjs [presses]
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { readRepoSeed, startConfigService, startProgram } from '../e2e/harness.mjs';
import { byInputLabelledBy, click, shown } from '../e2e/page-locators.mjs';

const PRESSES = Number(process.argv[2] ?? 20);
const SHOWINGS = 10;
const FRAME_BUDGET = 1000 / 60;
process.env.KIOSKADMIN_BUILD_DIR ??= join(dirname(fileURLToPath(import.meta.url)), '..', 'build');

// "painted": just after the rendering of the first frame in which the change is there.
const PAINTED = `
  window.__paintedAfter = (start, ready, done) => {
    const check = () => {
      if (!ready()) return requestAnimationFrame(check);
      const channel = new MessageChannel();
      channel.port1.onmessage = () => done(performance.now() - start);
      channel.port2.postMessage(0);
    };
    requestAnimationFrame(check);
  };
  window.__keyTimes = [];
  window.__showTimes = [];
  document.addEventListener('pointerdown', (event) => {
    // Character keys only: the others change no text.
    const key = event.target.closest?.('.touch-keyboard [data-skbtn]');
    if (!key || key.dataset.skbtn.startsWith('{')) return;
    const field = document.activeElement, before = field.value, start = performance.now();
    window.__paintedAfter(start, () => field.value !== before, (ms) => window.__keyTimes.push(ms));
  }, true);
`;

// The touch as the end-to-end test makes it: the finger's pointer down on the field, its focus.
// Its time is noted in the page (a frame waited for inside the driver's script comes late).
const TOUCH_TO_KEYBOARD = `
  const [field] = arguments;
  const start = performance.now();
  const shown = () => { const k = document.querySelector('.touch-keyboard'); return k && !k.hidden && k.offsetHeight > 0; };
  const sample = {};
  const laidOut = () => (shown() ? (sample.laidOut = performance.now() - start) : setTimeout(laidOut, 0));
  setTimeout(laidOut, 0);
  const done = (ms) => window.__showTimes.push({ ...sample, painted: ms });
  const at = { bubbles: true, cancelable: true, pointerType: 'touch', isPrimary: true };
  field.dispatchEvent(new PointerEvent('pointerdown', at));
  field.focus();
  field.dispatchEvent(new PointerEvent('pointerup', at));
  window.__paintedAfter(start, shown, done);
`;

function summary(values) {
  const sorted = [...values].sort((a, b) => a - b);
  const at = (q) => sorted[Math.min(sorted.length - 1, Math.floor(sorted.length * q))];
  return { median: at(0.5), p95: at(0.95), max: sorted[sorted.length - 1] };
}

const cleanups = [];
const t = { after: (fn) => cleanups.push(fn) };
try {
  const seed = readRepoSeed();
  const service = await startConfigService(t, { seed });
  await service.createPassword(seed._id, 'bench');
  const { driver } = await startProgram(t);
  const field = await shown(driver, byInputLabelledBy('Veuillez rentrer votre mot de passe.'));
  await driver.executeScript(PAINTED);
  // The driver's scripts hold back the page's frames while they run: no polling meanwhile, a
  // pause after each touch instead.
  const shownTimes = async (count) => {
    for (let i = 0; i < 30 && (await driver.executeScript('return window.__showTimes.length')) < count; i++) await driver.sleep(500);
    return driver.executeScript('return window.__showTimes');
  };
  await driver.executeScript(TOUCH_TO_KEYBOARD, field);
  await driver.sleep(3000);
  const [first] = await shownTimes(1);
  for (let i = 0; i < SHOWINGS; i++) {
    await driver.executeScript(`document.querySelector('.touch-keyboard [data-skbtn="{hide}"]').dispatchEvent(new PointerEvent('pointerdown', { bubbles: true }));`);
    await driver.sleep(300);
    await driver.executeScript(TOUCH_TO_KEYBOARD, field);
    await driver.sleep(1000);
  }
  const later = (await shownTimes(SHOWINGS + 1)).slice(1);
  const of = (samples, key) => samples.map((sample) => sample[key]);
  for (let i = 0; i < PRESSES; i++) {
    await click(driver, await driver.findElement({ css: `.touch-keyboard [data-skbtn="${'azertyuiop'[i % 10]}"]` }));
    await driver.sleep(100);
  }
  for (let i = 0; i < 100 && (await driver.executeScript('return window.__keyTimes.length')) < PRESSES; i++) await driver.sleep(100);
  const keys = await driver.executeScript('return window.__keyTimes');

  const ms = (value) => `${value.toFixed(1)} ms`.padEnd(10);
  const triple = (stats) => `${ms(stats.median)}${ms(stats.p95)}${ms(stats.max)}`;
  console.log('on-screen keyboard at the password prompt, real program under Xvfb; performance.now() in this engine counts whole milliseconds');
  console.log('"laid out": the keyboard drawn in the page and laid out; "painted": after the first frame showing it. The touch is');
  console.log('sent from the page (no touch screen under Xvfb), and a frame after input from a script may come late in this engine.');
  console.log('case                                  median/p95/max                 target');
  console.log(`${'first touch to keyboard laid out'.padEnd(37)} ${ms(first.laidOut).padEnd(30)} <= 100 ms: ${first.laidOut <= 100 ? 'met' : 'NOT met'}`);
  console.log(`${'first touch to keyboard painted'.padEnd(37)} ${ms(first.painted).padEnd(30)} <= 100 ms: ${first.painted <= 100 ? 'met' : 'NOT met'}`);
  for (const key of ['laidOut', 'painted']) {
    const stats = summary(of(later, key));
    const what = `later touch to keyboard ${key === 'laidOut' ? 'laid out' : 'painted'} (${later.length})`;
    console.log(`${what.padEnd(37)} ${triple(stats)} <= ${FRAME_BUDGET.toFixed(1)} ms (median): ${stats.median <= FRAME_BUDGET ? 'met' : 'NOT met'}`);
  }
  const pressed = summary(keys);
  console.log(`${`key press to character painted (${keys.length})`.padEnd(37)} ${triple(pressed)} <= ${FRAME_BUDGET.toFixed(1)} ms (median): ${pressed.median <= FRAME_BUDGET ? 'met' : 'NOT met'}`);
} finally {
  for (const cleanup of cleanups.reverse()) await cleanup();
}
process.exit(0);
