// The technical parameters panel and the kiosk texts editor in the real program: the terminal
// test against the simulator (success, then a refusal; a test that never answers keeping its popup
// across a screen switch), the test ticket written to the temporary folder (also for a record
// without restaurant name or address), and kiosk texts edited, emptied and saved through the
// empty-fields warning.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { chmodSync, copyFileSync, existsSync, mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { By, Key } from 'selenium-webdriver';
import { WAIT, byButton, byFieldLabelled, byText, click, findAll, literal, logIn, press, see, shown } from './page-locators.mjs';
import { buildDir, makeSandbox, readRepoSeed, startConfigService, startProgram } from './harness.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const scenarios = join(here, '..', 'tools/terminal-simulator/scenarios');
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const PASSWORD = 'secret';

// Erases a field key by key, as a user does: clear() goes around the page's input events.
async function erase(field) {
  const length = (await field.getAttribute('value')).length;
  await field.sendKeys(...Array(length).fill(Key.BACK_SPACE));
}

/** A sandbox whose program finds the simulator, plays `scenario.json` and hands tickets to a fake lp. */
function deviceSandbox() {
  const sandbox = makeSandbox();
  copyFileSync(join(buildDir, 'tools/terminal-simulator/libNepPosDLL64.so'), join(sandbox.dirs.resources, 'libNepPosDLL64.so'));
  const scenario = join(sandbox.dirs.root, 'scenario.json');
  const callLog = join(sandbox.dirs.root, 'terminal-calls.jsonl');
  const bin = join(sandbox.dirs.root, 'bin');
  mkdirSync(bin);
  writeFileSync(join(bin, 'lp'), '#!/bin/sh\nexit 0\n');
  chmodSync(join(bin, 'lp'), 0o755);
  const env = {
    KIOSK_TERMINAL_DELAYS: '0',
    KIOSK_TERMINAL_SCENARIO: scenario,
    KIOSK_TERMINAL_CALL_LOG: callLog,
    PATH: `${bin}:${process.env.PATH}`,
  };
  // The simulator reads its scenario at each terminal test.
  const play = (name) => copyFileSync(join(scenarios, name), scenario);
  return { sandbox, env, play, callLog };
}

/** A main kiosk with a payment link and a password, the program started on the device sandbox and logged in. */
async function startLoggedIn(t) {
  const seed = { ...readRepoSeed(), urlNepting: 'https://paiement.example/ws', codeMarchandNepting: 'M123', ipTpe: '127.0.0.1' };
  const service = await startConfigService(t, { seed });
  assert.equal(await service.createPassword(seed._id, PASSWORD), 201);
  const { sandbox, env, play, callLog } = deviceSandbox();
  const program = await startProgram(t, { sandbox, env });
  await logIn(program.driver, PASSWORD);
  return { seed, service, sandbox, play, callLog, program, driver: program.driver };
}

test('main kiosk: the panel opens closed, tests the terminal and the printer, and the texts editor saves through its warning', { timeout: 240000 }, async (t) => {
  const { seed, service, sandbox, play, callLog, program, driver } = await startLoggedIn(t);

  // Closed on the main screen: nothing of the panel but its header until it is opened.
  const header = await see(driver, 'Paramètres techniques');
  assert.equal(await (await driver.findElement(byButton('Tester le TPE'))).isDisplayed(), false);
  await click(driver, header);
  await click(driver, await see(driver, 'Nepting'));
  await click(driver, await see(driver, 'Tests'));
  const ip = await shown(driver, byFieldLabelled('IP du TPE'));
  await erase(ip);
  await ip.sendKeys('10.1.2.3');
  await program.keepPicture('technical-parameters-main.png');

  play('default-success.json');
  await press(driver, 'Tester le TPE');
  await see(driver, 'Test du TPE réussi ! Vous êtes connecté avec le profil RESTAURANT DEMO.');
  await program.keepPicture('terminal-test-success.png');
  await press(driver, 'OK');
  // The test used the address on screen, not the saved one.
  const init = readFileSync(callLog, 'utf8').split('\n').filter(Boolean).map((line) => JSON.parse(line)).find((line) => line.call === 'InitNepLib');
  assert.deepEqual(init.args, ['10.1.2.3']);

  play('declined.json');
  const before = program.errorLines().length;
  await press(driver, 'Tester le TPE');
  await see(driver, 'Le test du TPE a échoué.');
  const failure = (await program.errorLinesWhen((lines) => lines.length > before)).at(-1).slice('[ERROR] '.length);
  await see(driver, failure);
  await program.keepPicture('terminal-test-declined.png');
  await press(driver, 'OK');
  assert.equal((await findAll(driver, byText('Test TPE'))).length, 0);

  await press(driver, "Tester l'impression");
  const pdf = join(sandbox.dirs.runtime, 'test.pdf');
  for (let i = 0; i < 100 && !existsSync(pdf); i++) await sleep(100);
  const ticket = execFileSync('pdftotext', ['-layout', pdf, '-'], { encoding: 'utf8' });
  assert.match(ticket, new RegExp(seed.nomRestaurant));
  assert.match(ticket, new RegExp(seed.adresseRestaurant));
  const today = new Intl.DateTimeFormat('fr-FR', { day: '2-digit', month: '2-digit', year: 'numeric' }).format(new Date());
  assert.match(ticket, new RegExp(`Le ${today.replaceAll('/', '\\/')} à \\d\\d:\\d\\d:\\d\\d`));
  await shown(driver, byButton("Tester l'impression"));

  // The texts editor: one text edited, another emptied; leaving warns, OK leads back, save stores both.
  await press(driver, 'Traduction');
  const articles = await shown(driver, byFieldLabelled('Nom des articles'));
  await articles.sendKeys(' !');
  await erase(await shown(driver, byFieldLabelled('Bouton de validation')));
  await program.keepPicture('texts-editor.png');
  await click(driver, await shown(driver, By.css('button.traduction-return')));
  await see(driver, 'Champs vides');
  await see(driver, 'Les champs suivants sont vides :');
  await see(driver, 'Bouton de validation');
  await program.keepPicture('texts-editor-warning.png');
  await press(driver, 'OK');
  await press(driver, 'Sauvegarder et quitter');
  await see(driver, "Configuration sauvegardée ! Voulez-vous quitter l'application ?");
  const stored = service.storedRecord();
  assert.deepEqual(stored.traduction, {
    ...seed.traduction,
    panierbar: { ...seed.traduction.panierbar, articles: `${seed.traduction.panierbar.articles} !` },
    dialogcodepromo: { ...seed.traduction.dialogcodepromo, valider: '' },
  });
  assert.deepEqual({ ...stored, traduction: seed.traduction }, { ...seed, ipTpe: '10.1.2.3', firstConnection: false });
});

// Where each word of a PDF's first page stands: [{ text, yMin }], read back with poppler.
function wordsOf(pdf) {
  const html = execFileSync('pdftotext', ['-bbox', pdf, '-'], { encoding: 'utf8' });
  return [...html.matchAll(/<word xMin="[\d.]+" yMin="([\d.]+)"[^>]*>([^<]*)<\/word>/g)].map(([, yMin, text]) => ({ text, yMin: Number(yMin) }));
}

test('a new kiosk without restaurant name or address prints its ticket, blank lines in their place', { timeout: 120000 }, async (t) => {
  const service = await startConfigService(t);
  const seed = readRepoSeed();
  assert.equal(await service.createPassword(seed._id, PASSWORD), 201);
  service.editStoredRecord({ nomRestaurant: undefined, adresseRestaurant: undefined });
  assert.equal('nomRestaurant' in (await service.getRecord()), false);
  const { sandbox, env } = deviceSandbox();
  const program = await startProgram(t, { sandbox, env });
  const { driver } = program;
  await logIn(driver, PASSWORD);
  await click(driver, await see(driver, 'Paramètres techniques'));
  await click(driver, await see(driver, 'Tests'));
  await press(driver, "Tester l'impression");

  const pdf = join(sandbox.dirs.runtime, 'test.pdf');
  for (let i = 0; i < 100 && !existsSync(pdf); i++) await sleep(100);
  const ticket = execFileSync('pdftotext', ['-layout', pdf, '-'], { encoding: 'utf8' });
  const dateLine = /Le (\d\d\/\d\d\/\d{4}) à (\d\d:\d\d:\d\d)/.exec(ticket);
  assert.ok(dateLine, ticket);
  const today = new Intl.DateTimeFormat('fr-FR', { day: '2-digit', month: '2-digit', year: 'numeric' }).format(new Date());
  assert.equal(dateLine[1], today);
  assert.match(ticket, /Ceci est un ticket de test/);
  assert.match(ticket, /Total : 0\.00€/);
  assert.doesNotMatch(ticket, /null/);
  await shown(driver, byButton("Tester l'impression"));

  // The date line stands where it does under a one-line name and address: an empty line for each.
  const blank = wordsOf(pdf);
  assert.deepEqual(await program.call('test_ticket', { data: ['Enseigne', 'Quai', dateLine[1], dateLine[2]] }), { ok: true, value: null });
  const filled = wordsOf(pdf);
  const dateTop = (words) => words.find((word) => word.text === 'Le').yMin;
  assert.ok(Math.abs(dateTop(blank) - dateTop(filled)) < 0.5, `${dateTop(blank)} / ${dateTop(filled)}`);
  assert.deepEqual(blank.map((word) => word.text), filled.map((word) => word.text).filter((text) => text !== 'Enseigne' && text !== 'Quai'));
});

test('the terminal test outlives a screen switch: its popup stays over the texts editor, and a press meanwhile starts nothing', { timeout: 240000 }, async (t) => {
  const { seed, play, callLog, program, driver } = await startLoggedIn(t);
  // The test's button shows a progress circle in place of its text while a test is under way.
  const testButton = By.xpath(`//button[@aria-label=${literal('Tester le TPE')}]`);
  const openTests = async () => {
    await click(driver, await see(driver, 'Paramètres techniques'));
    await click(driver, await see(driver, 'Tests'));
  };
  const popup = By.xpath(`//div[@role='dialog'][.//*[normalize-space()='Test TPE']]`);

  // The terminal never answers: the test ends on its 30-second time-out. It is under way from the
  // press until "OK", the answer shown included, so what follows holds whenever the answer comes.
  play('no-answer.json');
  await openTests();
  await press(driver, 'Tester le TPE');
  await shown(driver, By.xpath(`//div[@role='dialog'][.//*[normalize-space()='Test TPE']]//*[normalize-space()='Veuillez patienter...']`));

  // The texts editor in place of the main screen: the popup stays over it.
  await press(driver, 'Traduction');
  await shown(driver, byFieldLabelled('Nom des articles'));
  await shown(driver, popup);
  await program.keepPicture('terminal-test-over-texts-editor.png');

  // Back on the main screen, whose panel is drawn anew: a press there starts nothing.
  await click(driver, await shown(driver, By.css('button.traduction-return')));
  await openTests();
  await click(driver, await shown(driver, testButton));
  await shown(driver, popup);

  await shown(driver, byText('Le test du TPE a échoué.'), 120000);
  await see(driver, 'Délai de 30 secondes écoulées pour la connexion. Nom du dernier message reçu : EftRequest');
  // Commands run one at a time in arrival order: once this one answers, a second terminal test
  // sent meanwhile would have run before it.
  await program.call('get_logo', { logo: seed.imageLogo });
  const initCalls = readFileSync(callLog, 'utf8').split('\n').filter(Boolean).map((line) => JSON.parse(line)).filter((line) => line.call === 'InitNepLib');
  assert.equal(initCalls.length, 1);
  await press(driver, 'OK');
  assert.equal((await findAll(driver, popup)).length, 0);
  await shown(driver, byButton('Tester le TPE'));
});

test('secondary kiosk: the panel stands open under the main kiosk address', { timeout: 120000 }, async (t) => {
  const seed = { ...readRepoSeed(), bornePrincipal: false };
  const service = await startConfigService(t, { seed });
  assert.equal(await service.createPassword(seed._id, PASSWORD), 201);
  const program = await startProgram(t);
  const { driver } = program;
  await logIn(driver, PASSWORD);
  for (const label of ['ID de la Borne', 'Adresse du Webservice', 'Code du Restaurant', 'IP du TPE']) await shown(driver, byFieldLabelled(label));
  await shown(driver, byButton('Tester le TPE'));
  await shown(driver, byButton("Tester l'impression"));
  await program.keepPicture('technical-parameters-secondary.png');
});
