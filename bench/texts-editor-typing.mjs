#!/usr/bin/env node
// Keystroke-to-frame time in the kiosk texts editor, in the real program's web view under Xvfb,
// with the seeded kiosk texts and with kiosk texts of about 1 MB, in the settings screen's
// "Nom de la borne" (the main kiosk's whole form, its mock-up and shadows) and in the secondary
// kiosk's main kiosk address; beside the engine's floor (a plain input outside React in the same
// page) and the frame budget.
// Run after a build: node bench/texts-editor-typing.mjs [keystrokes]
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { readRepoSeed, startConfigService, startProgram } from '../e2e/harness.mjs';
import { byFieldLabelled, byInputLabelledBy, press, shown } from '../e2e/page-locators.mjs';

const KEYS = Number(process.argv[2] ?? 40);
const FRAME_BUDGET = 1000 / 60;
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
process.env.KIOSKADMIN_BUILD_DIR ??= join(dirname(fileURLToPath(import.meta.url)), '..', 'build');

// Per key, from the keydown: "work", to the end of the key's events with the page's own updates
// done and laid out (React renders a controlled field within the input event; the layout is forced
// right after); "frame", to the first animation frame after that; "painted", to just after that
// frame's rendering.
const INSTALL = `
  const samples = (window.__typing = []);
  let pending = null;
  document.addEventListener('keydown', (event) => { pending = { start: performance.now(), value: event.target.value }; }, true);
  window.addEventListener('input', () => { if (pending) pending.inputStart = performance.now(); }, true);
  document.addEventListener('input', (event) => {
    if (!pending) return;
    const sample = pending;
    pending = null;
    sample.updated = event.target.value !== sample.value;
    sample.handlers = performance.now() - sample.inputStart;
    void document.body.offsetHeight;
    sample.work = performance.now() - sample.start;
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
    await sleep(100);
  }
  // A busy machine may still owe the last frames.
  for (let i = 0; i < 300 && (await driver.executeScript('return window.__typing.length')) < KEYS; i++) await sleep(100);
  return driver.executeScript('return window.__typing');
}

function summary(samples, key) {
  if (samples.length === 0) return { median: NaN, p95: NaN, max: NaN };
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

async function measure(name, traduction, { screen = 'Traduction', label = 'Nom des articles', record = {} } = {}) {
  const cleanups = [];
  const t = { after: (fn) => cleanups.push(fn) };
  try {
    const seed = { ...readRepoSeed(), ...record, traduction };
    const service = await startConfigService(t, { seed });
    await service.createPassword(seed._id, 'bench');
    const { driver } = await startProgram(t);
    await (await shown(driver, byInputLabelledBy('Veuillez rentrer votre mot de passe.'))).sendKeys('bench');
    await press(driver, 'OK');
    if (screen) await press(driver, screen);
    const field = await shown(driver, byFieldLabelled(label));
    await driver.executeScript(INSTALL);
    await sleep(500);
    const size = Buffer.byteLength(JSON.stringify(traduction));
    // The floor before and after, so that a page still settling does not favour either.
    const floorInput = await driver.findElement({ id: 'typing-floor' });
    const floor = await typeInto(driver, floorInput);
    const editor = await typeInto(driver, field);
    floor.push(...(await typeInto(driver, floorInput)));
    const lost = editor.filter((sample) => !sample.updated).length;
    return { name, size, editor, floor, lost };
  } finally {
    for (const cleanup of cleanups.reverse()) await cleanup();
  }
}

const seeded = readRepoSeed().traduction;
const MAIN_KIOSK_ADDRESS = 'Adresse du Webservice de la borne principale (Récupération programmation et mise en page borne)';
const runs = [
  await measure('seeded', seeded),
  await measure('about 1 MB', bigTexts(seeded)),
  await measure('settings', seeded, { screen: null, label: 'Nom de la borne' }),
  await measure('secondary', seeded, { screen: null, label: MAIN_KIOSK_ADDRESS, record: { bornePrincipal: false } }),
];
const ms = (value) => `${value.toFixed(1)} ms`.padEnd(10);
const triple = (stats) => `${ms(stats.median)}${ms(stats.p95)}${ms(stats.max)}`;
console.log(`typing in the texts editor's "Nom des articles", (settings) the main screen's "Nom de la borne" and (secondary) the secondary kiosk's main kiosk address, ${KEYS} keys; the floor is a plain input outside React in the same page`);
console.log(`budget: one frame, ${FRAME_BUDGET.toFixed(1)} ms; performance.now() in this engine counts whole milliseconds`);
console.log('"handlers": the listeners of the input event, among them React rendering and committing the change');
console.log('case             texts     field   handlers median/p95/max        work median/p95/max            frame median/p95/max           painted median/p95/max');
for (const run of runs) {
  for (const [what, samples] of [['editor', run.editor], ['floor', run.floor]]) {
    console.log(
      `${run.name.padEnd(16)} ${`${(run.size / 1000).toFixed(0)} KB`.padEnd(9)} ${what.padEnd(7)} ` +
        `${triple(summary(samples, 'handlers'))} ${triple(summary(samples, 'work'))} ${triple(summary(samples, 'frame'))} ${triple(summary(samples, 'painted'))}`,
    );
  }
  if (run.lost) console.log(`  ${run.lost} keystrokes of ${run.editor.length} did not change the field`);
}
process.exit(0);
