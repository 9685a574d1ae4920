// The real program against the real configuration service: first connection, password prompt,
// an edit saved into the service's SQLite file, and the exit through "Quitter".
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { copyFileSync, readdirSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { Key } from 'selenium-webdriver';
import { WAIT, byButton, byFieldLabelled, byInputLabelledBy, byText, findAll, logIn, press, see, shown } from './page-locators.mjs';
import { startProgram, startConfigService, makeSandbox, readRepoSeed, buildDir, CONFIG_SERVICE_PORT } from './harness.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// "Quitter" ends the program under the driver's feet: the click itself may never be answered.
async function pressQuitter(driver, program) {
  const button = await shown(driver, byButton('Quitter'));
  button.click().catch(() => {});
  return program.exitStatus(WAIT);
}

// How many requests the service logged that begin so ("METHOD /path STATUS" lines).
const requests = (service, start) => service.log().split('\n').filter((line) => line.startsWith(start)).length;

// The repository's record names the sample pictures that the run command puts in a new image folder.
const samplePictures = join(here, '..', 'packaging/sample-images');
function sandboxWithSamplePictures() {
  const sandbox = makeSandbox();
  for (const name of readdirSync(samplePictures)) copyFileSync(join(samplePictures, name), join(sandbox.dirs.images, name));
  return sandbox;
}

const TEXTS = {
  wizardTitle: 'Première connexion',
  wizardFailed:
    "L'application n'a pas pu se connecter au terminal bancaire. Pensez à compléter/modifier les informations nécessaires dans les paramètres.",
  newPassword: "Veuillez rentrer un mot de passe pour l'application d'administration.",
  promptTitle: 'Connexion',
  prompt: 'Veuillez rentrer votre mot de passe.',
  refused: 'Mauvais mot de passe. Veuillez réessayer.',
  save: 'Sauvegarder et quitter',
  saved: "Configuration sauvegardée ! Voulez-vous quitter l'application ?",
  mainKioskAddress: 'Adresse du Webservice de la borne principale (Récupération programmation et mise en page borne)',
};

test('first connection on a secondary kiosk: wizard, new password, address saved, Quitter; the next start asks for it', { timeout: 180000 }, async (t) => {
  // The repository's record as a secondary kiosk whose payment link is filled in: the wizard's
  // failed terminal test must clear that link, and the secondary screen has the address field.
  const seed = {
    ...readRepoSeed(),
    bornePrincipal: false,
    urlNepting: 'https://paiement.example/ws',
    codeMarchandNepting: 'M123',
    ipTpe: '127.0.0.1',
  };
  const service = await startConfigService(t, { seed });
  const password = ' mot de passe du soir ';
  const address = 'http://127.0.0.1:9000/borne-principale';

  // No payment library in the sandbox's resources: the terminal test fails.
  const first = await startProgram(t, { sandbox: sandboxWithSamplePictures() });
  let { driver } = first;
  await see(driver, TEXTS.wizardTitle);
  await see(driver, TEXTS.wizardFailed);
  await press(driver, 'OK');

  await see(driver, TEXTS.newPassword);
  const ok = await shown(driver, byButton('OK'));
  assert.equal(await ok.isEnabled(), false, 'OK waits for a password');
  await (await shown(driver, byInputLabelledBy(TEXTS.newPassword))).sendKeys(password);
  await press(driver, 'OK');

  const field = await shown(driver, byFieldLabelled(TEXTS.mainKioskAddress));
  await field.sendKeys(address);
  await press(driver, TEXTS.save);
  await see(driver, TEXTS.saved);

  assert.deepEqual(service.storedRecord(), {
    ...seed,
    urlWsPrincipal: address,
    urlNepting: '',
    codeMarchandNepting: '',
    ipTpe: '',
    firstConnection: false,
  });
  assert.equal(await service.checkPassword(seed._id, password), 200, 'the password is kept exactly as typed');
  assert.equal(await pressQuitter(driver, first), 0);

  const second = await startProgram(t, { sandbox: sandboxWithSamplePictures() });
  driver = second.driver;
  await see(driver, TEXTS.promptTitle);
  await see(driver, TEXTS.prompt);
  // OK sends nothing before the page has the record: wait for the service to have served it.
  await driver.wait(() => requests(service, 'GET /configuration 200') >= 2, WAIT);
  const input = await shown(driver, byInputLabelledBy(TEXTS.prompt));
  const checks = requests(service, 'POST /configuration/password/validation');
  // Only the button submits: the Enter key sends nothing.
  await input.sendKeys('pas le bon', Key.ENTER);
  await press(driver, 'OK');
  await see(driver, TEXTS.refused);
  assert.equal(requests(service, 'POST /configuration/password/validation'), checks + 1);
  const again = await shown(driver, byInputLabelledBy(TEXTS.refused));
  // Erased key by key, as a user would: clear() bypasses the page's input events.
  const typed = await again.getAttribute('value');
  assert.equal(typed, 'pas le bon', 'the refused text stays in the input');
  await again.sendKeys(...Array(typed.length).fill(Key.BACK_SPACE), password);
  await press(driver, 'OK');
  const saved = await shown(driver, byFieldLabelled(TEXTS.mainKioskAddress));
  assert.equal(await saved.getAttribute('value'), address);
  // Every picture the record names is read; only the terminal test failed.
  const lines = first.errorLines();
  assert.equal(lines.length, 1, lines.join('\n'));
  assert.match(lines[0], /^\[ERROR\] Erreur lors du chargement de la dll : /);
  assert.deepEqual(second.errorLines(), []);
});

test('first connection on the main kiosk with the terminal answering: Conserver, main screen, save, Quitter', { timeout: 120000 }, async (t) => {
  const seed = readRepoSeed();
  const service = await startConfigService(t);
  const sandbox = sandboxWithSamplePictures();
  copyFileSync(join(buildDir, 'tools/terminal-simulator/libNepPosDLL64.so'), join(sandbox.dirs.resources, 'libNepPosDLL64.so'));
  const scenario = join(here, '..', 'tools/terminal-simulator/scenarios/default-success.json');
  const program = await startProgram(t, { sandbox, env: { KIOSK_TERMINAL_DELAYS: '0', KIOSK_TERMINAL_SCENARIO: scenario } });
  const { driver } = program;

  await see(driver, "L'application a pu se connecter au terminal bancaire avec ce profil : RESTAURANT DEMO. Voulez-vous le conserver ?");
  await press(driver, 'Conserver');
  await (await shown(driver, byInputLabelledBy(TEXTS.newPassword))).sendKeys('1234');
  await press(driver, 'OK');

  await shown(driver, byButton('Traduction'));
  await shown(driver, byButton(TEXTS.save));
  await program.keepPicture('main-screen.png');

  // A quick second press while the popup opens starts no second save.
  const save = await shown(driver, byButton(TEXTS.save));
  await driver.actions().doubleClick(save).perform();
  await see(driver, TEXTS.saved);
  assert.equal(requests(service, 'PUT /configuration/'), 1);
  // The page sent back what it read, with the first connection over.
  assert.deepEqual(service.storedRecord(), { ...seed, firstConnection: false });
  assert.equal(await pressQuitter(driver, program), 0);
  assert.deepEqual(program.errorLines(), []);
});

test('closing the window after an edit ends the program with 0 and saves nothing', { timeout: 120000 }, async (t) => {
  const seed = { ...readRepoSeed(), bornePrincipal: false };
  const service = await startConfigService(t, { seed });
  assert.equal(await service.createPassword(seed._id, 'secret'), 201);
  const program = await startProgram(t);
  const { driver } = program;
  await logIn(driver, 'secret');
  await (await shown(driver, byFieldLabelled(TEXTS.mainKioskAddress))).sendKeys('http://127.0.0.1:9000/perdu');

  program.closeWindow();
  assert.equal(await program.exitStatus(WAIT), 0);
  assert.equal(requests(service, 'PUT '), 0);
  assert.deepEqual(service.storedRecord(), { ...seed, firstConnection: false });
});

test('with the service down the page stays on the password prompt and Quitter still ends it', { timeout: 60000 }, async (t) => {
  await assert.rejects(fetch(`http://127.0.0.1:${CONFIG_SERVICE_PORT}/configuration`), 'nothing answers on the service port');
  const program = await startProgram(t);
  const { driver } = program;
  await see(driver, TEXTS.prompt);
  await (await shown(driver, byInputLabelledBy(TEXTS.prompt))).sendKeys('1234');
  await press(driver, 'OK');
  // Nothing to wait for: no identifier is known, so nothing is sent and nothing changes.
  await sleep(500);
  assert.equal((await findAll(driver, byText(TEXTS.refused))).length, 0);
  await see(driver, TEXTS.prompt);
  assert.equal(await pressQuitter(driver, program), 0);
});
