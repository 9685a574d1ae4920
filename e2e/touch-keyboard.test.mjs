// The page's on-screen keyboard in the real window (WebKitGTK under Xvfb): the Linux host tells
// the page that the platform shows no keyboard of its own, a touch on the password prompt opens
// it, and its keys, pressed with the driver's pointer, type the password that logs in.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { By, until } from 'selenium-webdriver';
import { WAIT, byButton, byInputLabelledBy, click, shown } from './page-locators.mjs';
import { startProgram, startConfigService, readRepoSeed } from './harness.mjs';

const PROMPT = 'Veuillez rentrer votre mot de passe.';
const byKey = (button) => By.css(`.touch-keyboard [data-skbtn="${button}"]`);
const byKeyboard = By.css('.touch-keyboard');

// A touch on `element`, as the engine reports one: the finger's pointer comes down on it, then
// the element takes the focus. (WebKitGTK's driver has no touch pointer, and Xvfb no touch
// screen: the finger's own events are sent from the page's side; everything after them is real.)
function touch(driver, element) {
  return driver.executeScript(
    `const field = arguments[0];
     const box = field.getBoundingClientRect();
     const at = { bubbles: true, cancelable: true, composed: true, pointerType: 'touch', isPrimary: true,
                  clientX: box.left + box.width / 2, clientY: box.top + box.height / 2 };
     field.dispatchEvent(new PointerEvent('pointerdown', at));
     field.focus();
     field.dispatchEvent(new PointerEvent('pointerup', at));`,
    element,
  );
}

// Presses the keys that type `text` with the driver's pointer, shift before each capital.
async function pressKeys(driver, text) {
  for (const character of text) {
    if (character !== character.toLowerCase()) await click(driver, await shown(driver, byKey('{shift}')));
    await click(driver, await shown(driver, byKey(character === ' ' ? '{space}' : character)));
  }
}

test('a touch on the prompt opens the keyboard; its keys type the password, masked, and log in', { timeout: 180000 }, async (t) => {
  const seed = readRepoSeed();
  const service = await startConfigService(t, { seed });
  const password = 'Crème5€';
  assert.equal(await service.createPassword(seed._id, password), 201);
  const program = await startProgram(t);
  const { driver } = program;
  assert.equal(await driver.executeScript('return window.__kioskadmin_no_touch_keyboard'), true, 'the host says the platform has no keyboard');

  const field = await shown(driver, byInputLabelledBy(PROMPT));
  // A click with the pointer opens nothing.
  await click(driver, field);
  await driver.sleep(500);
  assert.equal((await driver.findElements(byKeyboard)).length, 0, 'no keyboard after a click');

  await touch(driver, field);
  const keyboard = await shown(driver, byKeyboard);
  const [fieldBox, keyboardBox] = [await field.getRect(), await keyboard.getRect()];
  assert.ok(fieldBox.y + fieldBox.height <= keyboardBox.y, `the field ${JSON.stringify(fieldBox)} stands above the keyboard ${JSON.stringify(keyboardBox)}`);
  await program.keepPicture('touch-keyboard-prompt.png');

  await pressKeys(driver, password);
  assert.equal(await field.getAttribute('value'), password);
  assert.equal(await field.getAttribute('type'), 'password');
  const shownText = await driver.executeScript('return document.body.innerText');
  assert.ok(!shownText.includes('Crème'), 'the typed text is shown nowhere');
  await program.keepPicture('touch-keyboard-prompt-typed.png');

  // OK takes the password once the record has arrived: press again while the prompt stays.
  const screenBehind = byButton('Sauvegarder et quitter');
  for (const end = Date.now() + WAIT; Date.now() < end && (await driver.findElements(screenBehind)).length === 0; await driver.sleep(500)) {
    const [ok] = await driver.findElements(byButton('OK'));
    await ok?.click().catch(() => {});
  }
  await shown(driver, screenBehind);
  // The prompt went with the keyboard.
  await driver.wait(async () => !(await driver.findElement(byKeyboard).isDisplayed()), WAIT);

  // In the texts editor, the lowest field in sight has the keyboard above it.
  await click(driver, await shown(driver, byButton('Traduction')));
  await shown(driver, By.css('.traduction-field input'));
  const low = await driver.executeScript(`
    const inSight = [...document.querySelectorAll('.traduction-field input')].filter((input) => {
      const box = input.getBoundingClientRect();
      return box.bottom <= window.innerHeight && document.elementFromPoint(box.left + 5, box.top + box.height / 2) === input;
    });
    return inSight.at(-1);`);
  const before = await low.getAttribute('value');
  await touch(driver, low);
  await driver.wait(until.elementIsVisible(await driver.findElement(byKeyboard)), WAIT);
  assert.equal(await driver.findElement(byKeyboard).getAttribute('data-dock'), 'top');
  const [lowBox, aboveBox] = [await low.getRect(), await driver.findElement(byKeyboard).getRect()];
  assert.ok(aboveBox.y + aboveBox.height <= lowBox.y, `the field ${JSON.stringify(lowBox)} stands below the keyboard ${JSON.stringify(aboveBox)}`);
  await pressKeys(driver, ' à 5,50 €');
  assert.equal(await low.getAttribute('value'), `${before} à 5,50 €`);
  await program.keepPicture('touch-keyboard-texts.png');
});
