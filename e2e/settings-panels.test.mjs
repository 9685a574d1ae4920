// The settings panels in the real program: one value changed in every panel, the kiosk switched
// to secondary and back, then saved; the service's SQLite record holds exactly those changes.
// Also times a colour picker drag in the real web view (printed, never asserted).
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { By } from 'selenium-webdriver';
import { Select } from 'selenium-webdriver/lib/select.js';
import { byFieldLabelled, literal, logIn, press, see, shown } from './page-locators.mjs';
import { startProgram, startConfigService, readRepoSeed } from './harness.mjs';

const SAVE = 'Sauvegarder et quitter';
const titled = (title) => `@aria-labelledby=//h3[normalize-space()=${literal(title)}]/@id`;
// A switch is named by its title; its (transparent) input covers the drawn switch.
const bySwitch = (title) => By.xpath(`//input[${titled(title)}]/ancestor::span[contains(@class,'MuiSwitch-root')]`);
const byStepperButton = (title, sign) => By.xpath(`//div[@role='group'][${titled(title)}]//button[normalize-space()='${sign}']`);
const byChoiceBox = (title, index) => By.xpath(`//div[@role='radiogroup'][${titled(title)}]/button[${index}]`);
const bySelect = (label) => By.xpath(`//select[@id=//label[normalize-space()=${literal(label)}]/@for]`);
const byPicker = (title) => By.xpath(`//div[@aria-label=${literal(title)}]//div[@role='slider'][@aria-label=${literal(`${title} : saturation et luminosité`)}]`);

// Drags across the picker with one mouse move per frame, as a hand does, and answers the frame
// intervals seen meanwhile, beside those of the idle page.
const TIME_DRAG = `
  const [area, frames, done] = arguments;
  const box = area.getBoundingClientRect();
  const intervals = (count, each) => new Promise((resolve) => {
    const seen = [];
    let last = performance.now();
    const step = (now) => {
      seen.push(now - last);
      last = now;
      if (seen.length < count) { each?.(seen.length); requestAnimationFrame(step); } else resolve(seen);
    };
    requestAnimationFrame(step);
  });
  const at = (i) => ({ clientX: box.left + box.width * (0.1 + 0.8 * ((i % 40) / 40)), clientY: box.top + box.height * (0.2 + 0.6 * ((i % 25) / 25)) });
  const summary = (list) => {
    const sorted = [...list].sort((a, b) => a - b);
    return { mean: list.reduce((a, b) => a + b, 0) / list.length, p95: sorted[Math.floor(sorted.length * 0.95)], max: sorted[sorted.length - 1] };
  };
  (async () => {
    const idle = await intervals(frames);
    area.dispatchEvent(new MouseEvent('mousedown', { bubbles: true, button: 0, buttons: 1, ...at(0) }));
    let handler = 0;
    const drag = await intervals(frames, (i) => {
      const start = performance.now();
      window.dispatchEvent(new MouseEvent('mousemove', { bubbles: true, buttons: 1, ...at(i) }));
      handler += performance.now() - start;
    });
    window.dispatchEvent(new MouseEvent('mouseup', { bubbles: true, button: 0, buttons: 0 }));
    done({ idle: summary(idle.slice(1)), drag: summary(drag.slice(1)), handlerMean: handler / (frames - 1) });
  })();
`;

test('one value changed in every panel is saved, and nothing else', { timeout: 360000 }, async (t) => {
  const seed = readRepoSeed();
  const service = await startConfigService(t, { seed });
  // The password created behind the page's back ends the first connection in the service's record.
  assert.equal(await service.createPassword(seed._id, 'secret'), 201);
  assert.equal(service.storedRecord().firstConnection, false);
  const program = await startProgram(t);
  const { driver } = program;
  await logIn(driver, 'secret');
  await see(driver, 'Police secondaire');
  await program.keepPicture('settings-main.png');

  // The drag is timed first; the picker is then pulled to its white corner, a known colour.
  const picker = await shown(driver, byPicker('Couleur principale'));
  // 240 animation frames: on a loaded machine they can take far longer than the default 30 s.
  await driver.manage().setTimeouts({ script: 120000 });
  const timing = await driver.executeAsyncScript(TIME_DRAG, picker, 120);
  await driver.manage().setTimeouts({ script: 30000 });
  t.diagnostic(`colour picker drag, frame interval ms: idle ${JSON.stringify(timing.idle)}, drag ${JSON.stringify(timing.drag)}, handler ${timing.handlerMean.toFixed(2)}`);
  await driver.actions().move({ origin: picker }).press().move({ origin: picker, x: -120, y: -120 }).release().perform();

  await (await shown(driver, byFieldLabelled('Nom de la borne'))).sendKeys(' Nord');
  await (await shown(driver, byFieldLabelled('ID du Restaurant'))).sendKeys('-B');
  await (await shown(driver, byFieldLabelled('Code NAF'))).sendKeys('Z');
  await (await shown(driver, bySwitch('Service à table'))).click();
  await (await shown(driver, byFieldLabelled('Nom du support'))).sendKeys(' bleu');
  await (await shown(driver, bySwitch('Saisie du nom client'))).click();
  await (await shown(driver, bySwitch('Paiement en borne'))).click();
  await (await shown(driver, byStepperButton("Délai d'inactivité", '+'))).click();
  await (await shown(driver, byChoiceBox('Style des cartes', 1))).click();
  await (await shown(driver, bySwitch('Suggestions'))).click();
  await new Select(await shown(driver, bySelect('Police principale'))).selectByVisibleText('Karantina');
  await program.keepPicture('settings-main-edited.png');

  // Secondary and back: the screen follows the switch at once and keeps every change.
  await (await shown(driver, bySwitch('Borne principale'))).click();
  const address = await shown(driver, byFieldLabelled('Adresse du Webservice de la borne principale (Récupération programmation et mise en page borne)'));
  assert.equal(await (await shown(driver, byFieldLabelled('Nom de la borne'))).getAttribute('value'), 'Borne 1 Nord');
  await program.keepPicture('settings-secondary.png');
  await address.sendKeys('http://127.0.0.1:9000');
  await (await shown(driver, bySwitch('Borne principale'))).click();
  assert.equal(await (await shown(driver, byFieldLabelled('ID du Restaurant'))).getAttribute('value'), 'RESTO-0001-B');

  await press(driver, SAVE);
  await see(driver, "Configuration sauvegardée ! Voulez-vous quitter l'application ?");
  assert.deepEqual(service.storedRecord(), {
    ...seed,
    firstConnection: false,
    couleurPrincipale: '#ffffff',
    nomBorne: 'Borne 1 Nord',
    idRestaurant: 'RESTO-0001-B',
    naf: '5610CZ',
    serviceATable: true,
    nomSupport: 'chevalet bleu',
    isSaisieNom: true,
    paiementBorne: false,
    delai: 121,
    choixStyle: 'IMAGES_SANS_FOND',
    suggestions: false,
    policePrincipale: 'Karantina',
    urlWsPrincipal: 'http://127.0.0.1:9000',
  });
});
