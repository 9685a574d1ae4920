// The page's on-screen keyboard in Debian's Chromium with a touch screen, as on a Linux kiosk
// (whose host tells the page that the platform shows no keyboard of its own).
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { startConfigService, readRepoSeed } from './harness.mjs';
import { fakeEntryPoint, openPortraitPage, screenshot, servePage } from './chromium-page.mjs';

const keyboard = (page) => page.locator('.touch-keyboard');
const key = (page, button) => page.locator(`.touch-keyboard [data-skbtn="${button}"]`).first();
const keyboardShown = (page) => keyboard(page).isVisible();

// Taps the keys that type `text`, shift before each capital.
async function tapText(page, text) {
  for (const character of text) {
    const capital = character !== character.toLowerCase();
    if (capital) await key(page, '{shift}').tap();
    await key(page, character === ' ' ? '{space}' : character).tap();
  }
}

// The field stands in the window, clear of the keyboard.
async function assertUncovered(page, field) {
  const [box, covering] = [await field.boundingBox(), await keyboard(page).boundingBox()];
  const apart = box.y + box.height <= covering.y || covering.y + covering.height <= box.y;
  assert.ok(apart, `field ${JSON.stringify(box)} clear of keyboard ${JSON.stringify(covering)}`);
  assert.ok(box.y >= 0 && box.y + box.height <= 1920, JSON.stringify(box));
}

// Types `text` by taps into a password field after a tap on it: the field clear of the keyboard,
// the text typed exactly and masked, and the keyboard's markup as it was (nothing echoed).
async function tapPassword(page, field, text) {
  await field.tap();
  await keyboard(page).waitFor();
  await assertUncovered(page, field);
  const atRest = await keyboard(page).innerHTML();
  await tapText(page, text);
  assert.equal(await field.inputValue(), text);
  assert.equal(await field.getAttribute('type'), 'password');
  assert.equal(await keyboard(page).innerHTML(), atRest);
}

// Long enough for a keyboard that should not come to have come.
const settle = (page) => page.waitForTimeout(400);

async function openTouchPage(t, { noTouchKeyboard = true, firstConnection = false } = {}) {
  const seed = readRepoSeed();
  const service = await startConfigService(t, { seed });
  if (!firstConnection) assert.equal(await service.createPassword(seed._id, 'secret'), 201);
  const url = await servePage(t);
  const page = await openPortraitPage(t, { touch: true });
  await page.addInitScript(fakeEntryPoint);
  if (noTouchKeyboard) await page.addInitScript(() => Object.defineProperty(window, '__kioskadmin_no_touch_keyboard', { value: true }));
  const problems = [];
  page.on('pageerror', (error) => problems.push(String(error)));
  await page.goto(url);
  return { page, service, seed, problems };
}

test('at the prompt: opened by a touch only, a password typed on it masked and shown nowhere, closed by a physical key', { timeout: 120000 }, async (t) => {
  const { page, problems } = await openTouchPage(t);
  const password = page.getByLabel('Veuillez rentrer votre mot de passe.');
  await password.waitFor();

  await password.click();
  await settle(page);
  assert.equal(await keyboardShown(page), false, 'a mouse click opens no keyboard');
  assert.equal(await page.evaluate(() => document.querySelectorAll('.touch-keyboard').length), 0, 'nor loads it');

  await tapPassword(page, password, 'Sésame 2€');
  // No text of the page holds the typed keys.
  const shown = await page.evaluate(() => document.body.innerText);
  for (const typed of ['Sésame', '2€']) assert.ok(!shown.includes(typed), `"${typed}" is shown`);
  await screenshot(page, 'touch-keyboard-password.png');

  // Erase it all and type the real one.
  for (let n = 0; n < 'Sésame 2€'.length; n += 1) await key(page, '{bksp}').tap();
  assert.equal(await password.inputValue(), '');
  await tapText(page, 'secret');

  await page.keyboard.press('Shift');
  await keyboard(page).waitFor({ state: 'hidden' });
  assert.equal(await password.inputValue(), 'secret');
  await password.tap();
  await keyboard(page).waitFor();
  await key(page, '{hide}').tap();
  await keyboard(page).waitFor({ state: 'hidden' });
  assert.equal(await page.evaluate(() => document.activeElement?.className), 'popup-password', 'the field keeps the focus');

  await page.waitForFunction(() => window.__calls.some((call) => call.cmd === 'get_logo'));
  await page.getByRole('button', { name: 'OK', exact: true }).tap();
  await page.getByRole('button', { name: 'Sauvegarder et quitter' }).waitFor();
  assert.deepEqual(problems, []);
});

test('in the settings: a French text typed by taps reaches the field and the saved record; the keyboard stands where the field is not', { timeout: 120000 }, async (t) => {
  const { page, service, seed } = await openTouchPage(t);
  const password = page.getByLabel('Veuillez rentrer votre mot de passe.');
  await password.fill('secret');
  await page.waitForFunction(() => window.__calls.some((call) => call.cmd === 'get_logo'));
  await page.getByRole('button', { name: 'OK', exact: true }).click();
  await page.getByRole('button', { name: 'Sauvegarder et quitter' }).waitFor();

  const text = 'Crème brûlée à 5,50 €';
  const restaurant = page.getByLabel('Nom du Restaurant');
  await restaurant.click();
  await settle(page);
  assert.equal(await keyboardShown(page), false, 'a mouse click opens no keyboard');
  await restaurant.tap();
  await keyboard(page).waitFor();
  await assertUncovered(page, restaurant);
  await restaurant.evaluate((input) => input.select());
  await tapText(page, text);
  assert.equal(await restaurant.inputValue(), text);

  // The keyboard covers the rest of the screen until it is put away.
  await key(page, '{hide}').tap();
  await keyboard(page).waitFor({ state: 'hidden' });
  // In the texts editor, the lowest field in sight.
  await page.getByRole('button', { name: 'Traduction' }).click();
  await page.locator('.traduction-field input').first().waitFor();
  const lowest = await page.evaluate(() => {
    const inSight = [...document.querySelectorAll('.traduction-field input')].filter((input) => {
      const box = input.getBoundingClientRect();
      return box.bottom <= window.innerHeight && document.elementFromPoint(box.left + 5, box.top + box.height / 2) === input;
    });
    const input = inSight.at(-1);
    input.id ||= 'lowest-field';
    return { id: input.id, top: input.getBoundingClientRect().top };
  });
  assert.ok(lowest.top > 1400, `the lowest field in sight stands at ${lowest.top}`);
  const low = page.locator(`[id="${lowest.id}"]`);
  await low.tap();
  await keyboard(page).waitFor();
  await assertUncovered(page, low);
  assert.equal(await keyboard(page).getAttribute('data-dock'), 'top', 'a low field has the keyboard above it');
  await screenshot(page, 'touch-keyboard-texts.png');
  // The caret and the selection hold: a key replaces what is selected, where it is.
  await low.evaluate((input) => input.select());
  await key(page, '{bksp}').tap();
  assert.equal(await low.inputValue(), '');
  await tapText(page, '12345');
  await low.evaluate((input) => input.setSelectionRange(1, 3));
  await tapText(page, '@');
  assert.equal(await low.inputValue(), '1@45');
  await key(page, '{bksp}').tap();
  assert.equal(await low.inputValue(), '145');

  // A physical key puts it away, and acts as ever: undo takes back the last key, in the field
  // and in what is saved.
  await page.keyboard.press('Control+z');
  await keyboard(page).waitFor({ state: 'hidden' });
  assert.equal(await low.inputValue(), '1@45');

  await page.getByRole('button', { name: 'Retour', exact: true }).click();
  const sent = page.waitForRequest((request) => request.method() === 'PUT');
  await page.getByRole('button', { name: 'Sauvegarder et quitter' }).click();
  const body = (await sent).postDataJSON();
  assert.equal(body.nomRestaurant, text);
  assert.ok(JSON.stringify(body.traduction).includes('"1@45"'), 'the kiosk text typed is saved');
  await page.getByText("Configuration sauvegardée ! Voulez-vous quitter l'application ?").waitFor();
  assert.equal((await service.getRecord()).nomRestaurant, text);
  assert.equal(seed._id, (await service.getRecord())._id);
});

test('the first connection: the new password typed by taps is the one created', { timeout: 120000 }, async (t) => {
  const { page, service, seed, problems } = await openTouchPage(t, { firstConnection: true });
  // The stand-in terminal fails: "OK" leads to the password step.
  await page.getByRole('button', { name: 'OK', exact: true }).tap();
  const password = page.getByLabel("Veuillez rentrer un mot de passe pour l'application d'administration.");
  await tapPassword(page, password, 'Çà 5€');
  await page.getByRole('button', { name: 'OK', exact: true }).tap();
  await page.getByRole('button', { name: 'Sauvegarder et quitter' }).waitFor();
  assert.equal(await service.checkPassword(seed._id, 'Çà 5€'), 200);
  assert.deepEqual(problems, []);
});

test('where the platform has a keyboard of its own (no word from the host), a touch opens none', { timeout: 90000 }, async (t) => {
  const { page } = await openTouchPage(t, { noTouchKeyboard: false });
  const password = page.getByLabel('Veuillez rentrer votre mot de passe.');
  await password.tap();
  await settle(page);
  assert.equal(await page.evaluate(() => document.activeElement?.className), 'popup-password');
  assert.equal(await page.evaluate(() => document.querySelectorAll('.touch-keyboard').length), 0);
});
