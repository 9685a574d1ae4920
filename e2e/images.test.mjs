// The images panels through the real program: pictures chosen in the real GTK file chooser (driven
// with xdotool on the test's X display), shown, one deleted, then saved; the record names exactly
// the remaining files and the image folder holds them. Also the page's speed with a large carousel.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { copyFileSync, existsSync, mkdirSync, readdirSync, readFileSync, writeFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { By, until } from 'selenium-webdriver';
import { answerFileChooser, makeSandbox, readRepoSeed, startConfigService, startDisplay, startProgram } from './harness.mjs';
import { logIn } from './page-locators.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const WAIT = 20000;
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const PASSWORD = '1234';
const SAMPLES = join(here, '..', 'packaging/sample-images');

const byButton = (label) => By.xpath(`//button[normalize-space()="${label}"]`);

async function shown(driver, locator) {
  const element = await driver.wait(until.elementLocated(locator), WAIT);
  await driver.wait(until.elementIsVisible(element), WAIT);
  return element;
}

async function pictures(driver, css) {
  return driver.executeScript(
    `return [...document.querySelectorAll(arguments[0])].map((img) => ({ src: img.getAttribute('src') ?? '', drawn: img.complete && img.naturalWidth > 0 }));`,
    css,
  );
}

const base64Of = (file) => readFileSync(file).toString('base64');

function picture(folder, name, colour, size = '160x90') {
  const file = join(folder, name);
  execFileSync('convert', ['-size', size, `xc:${colour}`, file]);
  return file;
}

async function setUp(t, seedChanges = {}) {
  const seed = { ...readRepoSeed(), ...seedChanges };
  const service = await startConfigService(t, { seed });
  assert.equal(await service.createPassword(seed._id, PASSWORD), 201);
  const sandbox = makeSandbox();
  for (const name of readdirSync(SAMPLES)) copyFileSync(join(SAMPLES, name), join(sandbox.dirs.images, name));
  const outside = join(sandbox.dirs.root, 'pictures');
  mkdirSync(outside);
  return { seed, service, sandbox, outside };
}

test('two carousel pictures and a logo chosen in the file chooser, one deleted, saved', { timeout: 240000 }, async (t) => {
  const { seed, service, sandbox, outside } = await setUp(t);
  const red = picture(outside, 'rouge.png', 'red');
  const blue = picture(outside, 'bleu.jpg', 'blue');
  const logo = picture(outside, 'nouveau-logo.png', 'green', '120x120');
  const display = await startDisplay();
  const program = await startProgram(t, { display, sandbox });
  const { driver } = program;
  await logIn(driver, PASSWORD);

  // The record's sample pictures are shown at once.
  await driver.wait(async () => (await pictures(driver, '.carrousel-images img')).length === 2, WAIT);
  assert.deepEqual(
    (await pictures(driver, '.carrousel-images img')).map((p) => p.src),
    seed.imagesCarrousel.map((name) => `data:image;base64,${base64Of(join(SAMPLES, name))}`),
  );

  for (const file of [red, blue]) {
    const before = (await pictures(driver, '.carrousel-images img')).length;
    await (await shown(driver, byButton('Ajouter une image'))).click();
    await answerFileChooser(display, file);
    await driver.wait(async () => (await pictures(driver, '.carrousel-images img')).length === before + 1, WAIT);
  }
  await (await shown(driver, byButton('Changer de logo'))).click();
  await answerFileChooser(display, logo);
  const logoSrc = `data:image;base64,${base64Of(logo)}`;
  await driver.wait(async () => (await pictures(driver, '.logo-image img'))[0]?.src === logoSrc, WAIT);
  // The mock-up's header shows the new logo too.
  await driver.wait(async () => (await pictures(driver, '.borne-header-logo img'))[0]?.src === `data:image/png;base64,${base64Of(logo)}`, WAIT);

  const carousel = await pictures(driver, '.carrousel-images img');
  assert.deepEqual(carousel.slice(2).map((p) => p.src), [red, blue].map((file) => `data:image;base64,${base64Of(file)}`));
  await driver.wait(async () => (await pictures(driver, '.carrousel-images img')).every((p) => p.drawn), WAIT);
  writeFileSync(join(process.env.E2E_SCREENSHOT_DIR ?? sandbox.dirs.root, 'images-added.png'), Buffer.from(await driver.takeScreenshot(), 'base64'));

  // The bin beside the red picture (third entry) deletes that file alone.
  await (await shown(driver, By.css('[aria-label="Supprimer l\'image Carrousel 3"]'))).click();
  await driver.wait(async () => (await pictures(driver, '.carrousel-images img')).length === 3, WAIT);
  assert.equal(existsSync(join(sandbox.dirs.images, 'rouge.png')), false);
  assert.equal((await pictures(driver, '.carrousel-images img'))[2].src, `data:image;base64,${base64Of(blue)}`);

  await (await shown(driver, byButton('Sauvegarder et quitter'))).click();
  await shown(driver, By.xpath(`//*[text()[normalize-space()="Configuration sauvegardée ! Voulez-vous quitter l'application ?"]]`));
  const stored = service.storedRecord();
  assert.deepEqual(stored.imagesCarrousel, [...seed.imagesCarrousel, 'bleu.jpg']);
  assert.deepEqual(stored.imagesBandeau, seed.imagesBandeau);
  assert.equal(stored.imageLogo, 'nouveau-logo.png');
  const folder = readdirSync(sandbox.dirs.images).sort();
  for (const name of [...stored.imagesCarrousel, ...stored.imagesBandeau, stored.imageLogo]) assert.ok(folder.includes(name), name);
  // The earlier logo stays: nothing deletes it.
  assert.deepEqual(folder, ['bandeau-1.png', 'bleu.jpg', 'carrousel-1.jpg', 'carrousel-2.jpg', 'logo.png', 'nouveau-logo.png']);
  assert.deepEqual(readFileSync(join(sandbox.dirs.images, 'bleu.jpg')), readFileSync(blue));
  assert.deepEqual(program.errorLines(), []);
});

test('bad names and contents in the record leave empty places; a hostile name reads nothing outside', { timeout: 120000 }, async (t) => {
  const { sandbox } = await setUp(t, {
    imagesCarrousel: ['absent.png', 'pas-une-image.png', '../../../etc/passwd'],
    imagesBandeau: ['bandeau-1.png', 'absent.png'],
    imageLogo: 'absent-logo.png',
  });
  writeFileSync(join(sandbox.dirs.images, 'pas-une-image.png'), 'du texte, pas une image');
  const program = await startProgram(t, { sandbox });
  const { driver } = program;
  await logIn(driver, PASSWORD);
  await driver.wait(async () => (await pictures(driver, '.carrousel-images img')).length === 3, WAIT);
  const carousel = await pictures(driver, '.carrousel-images img');
  assert.deepEqual(carousel.map((p) => p.src), ['', `data:image;base64,${base64Of(join(sandbox.dirs.images, 'pas-une-image.png'))}`, '']);
  assert.equal((await pictures(driver, '.logo-image img'))[0].src, '');
  // The banner turns by itself, also onto its empty place and back.
  const position = () => driver.executeScript(`return document.querySelector('.borne-carrousel-track').dataset.position;`);
  const seen = new Set();
  for (const end = Date.now() + 12000; seen.size < 2 && Date.now() < end; await sleep(250)) seen.add(await position());
  assert.deepEqual([...seen].sort(), ['0', '1']);
  assert.ok(await (await shown(driver, byButton('Sauvegarder et quitter'))).isDisplayed());
  const lines = program.errorLines();
  assert.ok(lines.some((line) => line.includes('../../../etc/passwd')), lines.join('\n'));
  assert.ok(lines.some((line) => line.startsWith('[ERROR] Error reading image : ')), lines.join('\n'));
});
