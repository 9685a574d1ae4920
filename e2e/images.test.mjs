// The images panels through the real program: pictures chosen in the real GTK file chooser (driven
// with xdotool on the test's X display), shown, one deleted, then saved; the record names exactly
// the remaining files and the image folder holds them. Lists longer than their boxes scroll under
// the real mouse wheel to their last entries. Pictures over the size limit are refused, in the
// folder and in the chooser, while the window goes on answering.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { closeSync, copyFileSync, existsSync, ftruncateSync, mkdirSync, openSync, readdirSync, readFileSync, writeFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { By } from 'selenium-webdriver';
import { answerFileChooser, makeSandbox, readRepoSeed, startConfigService, startDisplay, startProgram } from './harness.mjs';
import { byButton, logIn, shown } from './page-locators.mjs';
import { pageState, press } from './window-input.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const WAIT = 20000;
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const PASSWORD = '1234';
const SAMPLES = join(here, '..', 'packaging/sample-images');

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
  await program.keepPicture('images-added.png');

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

// Where the page's point (x, y) is on the X display: the window's place plus the point.
function screenPoint(display, x, y) {
  const env = { ...process.env, DISPLAY: display };
  const window = execFileSync('xdotool', ['search', '--onlyvisible', '--name', '^Administration de la borne$'], { env, encoding: 'utf8' }).trim().split('\n')[0];
  const geometry = execFileSync('xdotool', ['getwindowgeometry', '--shell', window], { env, encoding: 'utf8' });
  const at = (name) => Number(new RegExp(`^${name}=(-?\\d+)`, 'm').exec(geometry)[1]);
  return [String(Math.round(at('X') + x)), String(Math.round(at('Y') + y))];
}

// Whether a user can see and hit `element`: its centre lies inside its list box and the page
// finds it there. Answers the centre too.
const REACHABLE = `
  const [element, box] = arguments;
  const inner = element.getBoundingClientRect();
  const outer = box.getBoundingClientRect();
  const x = inner.left + inner.width / 2, y = inner.top + inner.height / 2;
  const inside = x > outer.left && x < outer.right && y > outer.top && y < outer.bottom;
  return { x, y, box: { x: outer.left + outer.width / 2, y: outer.top + outer.height / 2 }, reachable: inside && element.contains(document.elementFromPoint(x, y)) };`;

test('six carousel and five banner pictures: each list scrolls to its last entry, whose own bin deletes it', { timeout: 240000 }, async (t) => {
  const carrousel = ['c1.png', 'c2.png', 'c3.png', 'c4.png', 'c5.png', 'c6.png'];
  const bandeau = ['b1.png', 'b2.png', 'b3.png', 'b4.png', 'b5.png'];
  const { service, sandbox } = await setUp(t, { imagesCarrousel: carrousel, imagesBandeau: bandeau });
  const colours = ['red', 'orange', 'gold', 'green', 'blue', 'purple'];
  carrousel.forEach((name, i) => picture(sandbox.dirs.images, name, colours[i]));
  bandeau.forEach((name, i) => picture(sandbox.dirs.images, name, colours[i], '300x60'));
  const display = await startDisplay();
  const program = await startProgram(t, { display, sandbox });
  const { driver } = program;
  await logIn(driver, PASSWORD);
  const env = { ...process.env, DISPLAY: display };

  const lists = [
    { box: '.carrousel-images', title: 'Carrousel', names: carrousel },
    { box: '.bandeau-images', title: 'Bandeau', names: bandeau },
  ];
  for (const { box, title, names } of lists) {
    await driver.wait(async () => (await pictures(driver, `${box} img`)).every((p) => p.drawn) && (await pictures(driver, `${box} img`)).length === names.length, WAIT);
    const boxElement = await driver.findElement(By.css(box));
    const bin = await driver.findElement(By.css(`[aria-label="Supprimer l'image ${title} ${names.length}"]`));
    const before = await driver.executeScript(REACHABLE, bin, boxElement);
    assert.equal(before.reachable, false, `${title}: the last bin is beyond the box at first`);
    // The wheel over the box, as a user turns it, until the last entry has come into view; each
    // notch is given time to scroll on a busy machine.
    execFileSync('xdotool', ['mousemove', ...screenPoint(display, before.box.x, before.box.y)], { env });
    await sleep(300);
    let where = before;
    for (let turn = 0; turn < 15 && !where.reachable; turn++) {
      execFileSync('xdotool', ['click', '5'], { env });
      for (const end = Date.now() + 2000; Date.now() < end; await sleep(100)) {
        where = await driver.executeScript(REACHABLE, bin, boxElement);
        if (where.reachable) break;
      }
    }
    assert.ok(where.reachable, `${title}: the wheel brings the last bin into view`);
    // A notch may still be scrolling: click where the bin has come to rest.
    for (let settled = false, look = 0; !settled && look < 20; look++) {
      await sleep(300);
      const now = await driver.executeScript(REACHABLE, bin, boxElement);
      settled = now.reachable && now.x === where.x && now.y === where.y;
      where = now.reachable ? now : where;
    }
    await program.keepPicture(`images-${title.toLowerCase()}-scrolled.png`);
    // A real click on that bin deletes the last picture, and only it.
    execFileSync('xdotool', ['mousemove', ...screenPoint(display, where.x, where.y), 'click', '1'], { env });
    await driver.wait(async () => (await pictures(driver, `${box} img`)).length === names.length - 1, WAIT);
    assert.equal(existsSync(join(sandbox.dirs.images, names.at(-1))), false);
    assert.deepEqual(
      (await pictures(driver, `${box} img`)).map((p) => p.src),
      names.slice(0, -1).map((name) => `data:image;base64,${base64Of(join(sandbox.dirs.images, name))}`),
    );
  }

  await (await shown(driver, byButton('Sauvegarder et quitter'))).click();
  await shown(driver, By.xpath(`//*[text()[normalize-space()="Configuration sauvegardée ! Voulez-vous quitter l'application ?"]]`));
  const stored = service.storedRecord();
  assert.deepEqual(stored.imagesCarrousel, carrousel.slice(0, -1));
  assert.deepEqual(stored.imagesBandeau, bandeau.slice(0, -1));
  assert.deepEqual(program.errorLines(), []);
});

// A sparse file: 1.3 GB to every reader, no room on the disk.
function sparse(file, bytes) {
  const fd = openSync(file, 'w');
  ftruncateSync(fd, bytes);
  closeSync(fd);
  return file;
}

const tooLarge = (shown) => `${shown} dépasse la taille maximale d'une image (32 Mo)`;

test('a 1.3 GB picture is refused at once, in the folder and in the chooser, and the window goes on answering', { timeout: 240000 }, async (t) => {
  const { sandbox, outside } = await setUp(t, { imagesCarrousel: ['carrousel-1.jpg', 'enorme.png', 'carrousel-2.jpg'], imageLogo: 'enorme.png' });
  const GB13 = 1.3e9;
  sparse(join(sandbox.dirs.images, 'enorme.png'), GB13);
  const chosen = sparse(join(outside, 'photo-geante.jpg'), GB13);
  const small = picture(outside, 'petite.png', 'red');
  const display = await startDisplay();
  const program = await startProgram(t, { display, sandbox });
  const { driver } = program;
  await logIn(driver, PASSWORD);

  // The start-up reads: the other pictures are shown, the huge one leaves empty places.
  await driver.wait(async () => (await pictures(driver, '.carrousel-images img')).filter((p) => p.src).length === 2, WAIT);
  assert.deepEqual(
    (await pictures(driver, '.carrousel-images img')).map((p) => p.src),
    [`data:image;base64,${base64Of(join(SAMPLES, 'carrousel-1.jpg'))}`, '', `data:image;base64,${base64Of(join(SAMPLES, 'carrousel-2.jpg'))}`],
  );
  assert.equal((await pictures(driver, '.logo-image img'))[0].src, '');
  const folderPath = `${sandbox.dirs.images}/enorme.png`;
  const lines = await program.errorLinesWhen((found) => found.length >= 2);
  assert.ok(lines.includes(`[ERROR] Error reading image : ${tooLarge('enorme.png')}`), lines.join('\n'));
  assert.ok(lines.includes(`[ERROR] Impossible de trouver l'image : ${tooLarge(folderPath)}`), lines.join('\n'));

  // Each command answers the refusal, and the call behind it is not held back.
  await driver.executeScript(`
    window.__inputs = [];
    for (const type of ['mousedown', 'keydown']) window.addEventListener(type, (event) => window.__inputs.push(type), true);`);
  const started = Date.now();
  const [list, logo, next] = await Promise.all([
    program.call('get_carrousel', { images: ['enorme.png', 'enorme.png', 'logo.png'] }),
    program.call('get_logo', { logo: 'enorme.png' }),
    program.call('get_logo', { logo: 'logo.png' }),
  ]);
  t.diagnostic(`three calls, two of them refusals, answered in ${Date.now() - started} ms`);
  assert.deepEqual(list, { ok: true, value: ['', '', base64Of(join(SAMPLES, 'logo.png'))] });
  assert.deepEqual(logo, { ok: false, value: `Error reading image : ${tooLarge('enorme.png')}` });
  assert.deepEqual(next, { ok: true, value: base64Of(join(SAMPLES, 'logo.png')) });
  await press('click');
  await press('key');
  await driver.wait(async () => (await pageState(program)).inputs.length === 2, WAIT);

  // Chosen in the file chooser: refused before anything is copied; the list stays as it was.
  await (await shown(driver, byButton('Ajouter une image'))).click();
  await answerFileChooser(display, chosen);
  const copyText = `Problème lors de la copie du fichier : ${tooLarge(chosen)}`;
  const refused = await program.errorLinesWhen((found) => found.includes(`[ERROR] ${copyText}`), WAIT);
  assert.ok(refused.includes(`[ERROR] ${copyText}`), refused.join('\n'));
  assert.equal(existsSync(join(sandbox.dirs.images, 'photo-geante.jpg')), false);
  assert.equal((await pictures(driver, '.carrousel-images img')).length, 3);

  // The next picture is added as usual.
  await (await shown(driver, byButton('Ajouter une image'))).click();
  await answerFileChooser(display, small);
  await driver.wait(async () => (await pictures(driver, '.carrousel-images img')).length === 4, WAIT);
  assert.equal((await pictures(driver, '.carrousel-images img'))[3].src, `data:image;base64,${base64Of(small)}`);
});
