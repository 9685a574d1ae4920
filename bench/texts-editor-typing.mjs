#!/usr/bin/env node
// Keystroke-to-frame time in the kiosk texts editor, in the real program's web view under Xvfb,
// with the seeded kiosk texts and with kiosk texts of about 1 MB; beside the engine's floor (a
// plain input outside React in the same page) and the frame budget.
// Run after a build: node bench/texts-editor-typing.mjs [keystrokes]
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { By } from 'selenium-webdriver';
import { readRepoSeed, startConfigService, startProgram } from '../e2e/harness.mjs';
import { byFieldLabelled, byInputLabelledBy, press, shown } from '../e2e/page-locators.mjs';

const KEYS = Number(process.argv[2] ?? 60);
const FRAME_BUDGET = 1000 / 60;
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
process.env.KIOSKADMIN_BUILD_DIR ??= join(dirname(fileURLToPath(import.meta.url)), '..', 'build');

// Per key: from the keydown to the first animation frame after the input's update ("frame"), and
// to just after that frame's rendering ("painted"); also the script time of the key's events.
const INSTALL = `
  const samples = (window.__typing = []);
  let pending = null;
  document.addEventListener('keydown', (event) => { pending = { start: performance.now(), value: event.target.value }; }, true);
  document.addEventListener('input', (event) => {
    if (!pending) return;
    const sample = pending;
    pending = null;
    sample.script = performance.now() - sample.start;
    sample.updated = event.target.value !== sample.value;
    requestAnimationFrame(() => {
      sample.frame = performance.now() - sample.start;
      const channel = new MessageChannel();
      channel.port1.onmessage = () => { sample.painted = performance.now() - sample.start; samples.push(sample); };
      channel.port2.postMessage(0);
    });
  });
  const floor = document.createElement('input');
  floor.id = 'typing-floor';
  floor.style.cssText = 'position:fixed;top:0;left:0;width:200px;z-index:10';
  document.body.append(floor);
`;

async function typeInto(driver, field) {
  await driver.executeScript('window.__typing.length = 0');
  for (let i = 0; i < KEYS; i++) {
    await field.sendKeys('abcdefghij'[i % 10]);
    await sleep(30);
  }
  await sleep(200);
  return driver.executeScript('return window.__typing');
}

function summary(samples, key) {
  const values = samples.map((sample) => sample[key]).sort((a, b) => a - b);
  const at = (q) => values[Math.min(values.length - 1, Math.floor(values.length * q))];
  return { median: at(0.5), p95: at(0.95), max: values[values.length - 1] };
}

// About 1 MB more: a thousand further groups of one 1 KB text each, so that every edit copies an
// object of a thousand members more.
function bigTexts(traduction) {
  const big = { ...traduction };
  for (let i = 0; i < 1000; i++) big[`reserve${i}`] = { texte: 'x'.repeat(1024) };
  return big;
}

async function measure(name, traduction) {
  const cleanups = [];
  const t = { after: (fn) => cleanups.push(fn) };
  try {
    const seed = { ...readRepoSeed(), traduction };
    const service = await startConfigService(t, { seed });
    await service.createPassword(seed._id, 'bench');
    const { driver } = await startProgram(t);
    await (await shown(driver, byInputLabelledBy('Veuillez rentrer votre mot de passe.'))).sendKeys('bench');
    await press(driver, 'OK');
    await press(driver, 'Traduction');
    const field = await shown(driver, byFieldLabelled('Nom des articles'));
    await driver.executeScript(INSTALL);
    await sleep(500);
    const size = Buffer.byteLength(JSON.stringify(traduction));
    const editor = await typeInto(driver, field);
    const floor = await typeInto(driver, await driver.findElement(By.id('typing-floor')));
    const lost = editor.filter((sample) => !sample.updated).length;
    return { name, size, editor, floor, lost };
  } finally {
    for (const cleanup of cleanups.reverse()) await cleanup();
  }
}

const seeded = readRepoSeed().traduction;
const runs = [await measure('seeded texts', seeded), await measure('texts of ~1 MB', bigTexts(seeded))];
const ms = (value) => `${value.toFixed(1)} ms`.padEnd(9);
console.log(`keystroke to next frame in the texts editor, ${KEYS} keys each; frame budget ${FRAME_BUDGET.toFixed(1)} ms`);
console.log('case               size       field    script median  frame median/p95/max          painted median/p95/max');
for (const run of runs) {
  for (const [what, samples] of [['editor', run.editor], ['floor', run.floor]]) {
    const script = summary(samples, 'script');
    const frame = summary(samples, 'frame');
    const painted = summary(samples, 'painted');
    console.log(
      `${run.name.padEnd(18)} ${`${(run.size / 1e6).toFixed(2)} MB`.padEnd(10)} ${what.padEnd(8)} ${ms(script.median)}      ` +
        `${ms(frame.median)}${ms(frame.p95)}${ms(frame.max)}   ${ms(painted.median)}${ms(painted.p95)}${ms(painted.max)}`,
    );
  }
  if (run.lost) console.log(`  ${run.lost} keystrokes of ${run.editor.length} did not change the field`);
}
process.exit(0);
