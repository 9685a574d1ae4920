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
  document.addEventListener('pointerdown', (event) => {
    // Character keys only: the others change no text.
    const key = event.target.closest?.('.touch-keyboard [data-skbtn]');
    if (!key || key.dataset.skbtn.startsWith('{')) return;
    const field = document.activeElement, before = field.value, start = performance.now();
    window.__paintedAfter(start, () => field.value !== before, (ms) => window.__keyTimes.push(ms));
  }, true);
`;

// The touch as the end-to-end test makes it: the finger's pointer down on the field, its focus.
const TOUCH_TO_KEYBOARD = `
  const [field, done] = arguments;
  const start = performance.now();
  const at = { bubbles: true, cancelable: true, pointerType: 'touch', isPrimary: true };
  field.dispatchEvent(new PointerEvent('pointerdown', at));
  field.focus();
  field.dispatchEvent(new PointerEvent('pointerup', at));
  window.__paintedAfter(start, () => { const k = document.querySelector('.touch-keyboard'); return k && !k.hidden && k.offsetHeight > 0; }, done);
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
  const first = await driver.executeAsyncScript(TOUCH_TO_KEYBOARD, field);
  const later = [];
  for (let i = 0; i < SHOWINGS; i++) {
    await driver.executeScript(`document.querySelector('.touch-keyboard [data-skbtn="{hide}"]').dispatchEvent(new PointerEvent('pointerdown', { bubbles: true }));`);
    later.push(await driver.executeAsyncScript(TOUCH_TO_KEYBOARD, field));
  }
  for (let i = 0; i < PRESSES; i++) {
    await click(driver, await driver.findElement({ css: `.touch-keyboard [data-skbtn="${'azertyuiop'[i % 10]}"]` }));
    await driver.sleep(100);
  }
  for (let i = 0; i < 100 && (await driver.executeScript('return window.__keyTimes.length')) < PRESSES; i++) await driver.sleep(100);
  const keys = await driver.executeScript('return window.__keyTimes');

  const ms = (value) => `${value.toFixed(1)} ms`.padEnd(10);
  const triple = (stats) => `${ms(stats.median)}${ms(stats.p95)}${ms(stats.max)}`;
  console.log('on-screen keyboard at the password prompt, real program under Xvfb; performance.now() in this engine counts whole milliseconds');
  console.log('case                                  median/p95/max                 target');
  console.log(`${'first touch to keyboard painted'.padEnd(37)} ${ms(first).padEnd(30)} <= 100 ms: ${first <= 100 ? 'met' : 'NOT met'}`);
  const shownLater = summary(later);
  console.log(`${`later touch to keyboard painted (${later.length})`.padEnd(37)} ${triple(shownLater)} <= ${FRAME_BUDGET.toFixed(1)} ms (median): ${shownLater.median <= FRAME_BUDGET ? 'met' : 'NOT met'}`);
  const pressed = summary(keys);
  console.log(`${`key press to character painted (${keys.length})`.padEnd(37)} ${triple(pressed)} <= ${FRAME_BUDGET.toFixed(1)} ms (median): ${pressed.median <= FRAME_BUDGET ? 'met' : 'NOT met'}`);
} finally {
  for (const cleanup of cleanups.reverse()) await cleanup();
}
process.exit(0);
