// Finding the page's controls as a user sees them (by their texts), for the end-to-end tests.
import { By, error as webdriverError, until } from 'selenium-webdriver';

export const WAIT = 20000;

// An XPath string for a text; the page's texts hold apostrophes but no double quotes.
export const literal = (text) => (text.includes('"') ? `'${text}'` : `"${text}"`);
export const byText = (text) => By.xpath(`//*[text()[normalize-space()=${literal(text)}]]`);
export const byButton = (label) => By.xpath(`//button[normalize-space()=${literal(label)}]`);
// A password popup's input is labelled by the popup's message.
export const byInputLabelledBy = (text) => By.xpath(`//input[@aria-labelledby=//p[normalize-space()=${literal(text)}]/@id]`);
export const byFieldLabelled = (label) => By.xpath(`//input[@id=//label[normalize-space()=${literal(label)}]/@for]`);

// WebKit's driver may report an element as stale while React replaces it, even from a plain
// search: take that as "not found yet" and look again.
const isStale = (error) => error instanceof webdriverError.StaleElementReferenceError;
export async function findAll(driver, locator) {
  for (let tries = 0; ; tries += 1) {
    try {
      return await driver.findElements(locator);
    } catch (error) {
      if (!isStale(error) || tries >= 20) throw error;
      await driver.sleep(50);
    }
  }
}

// The first element the locator finds once it is visible, looked up anew while the page
// replaces it.
export async function shown(driver, locator, timeout = WAIT) {
  try {
    return await driver.wait(async () => {
      try {
        const [element] = await driver.findElements(locator);
        return element && (await element.isDisplayed()) ? element : null;
      } catch (error) {
        if (isStale(error)) return null;
        throw error;
      }
    }, timeout, `nothing visible for ${locator}`);
  } catch (error) {
    // Say what the page showed instead.
    const page = await driver.executeScript('return document.body.innerHTML').catch(() => '(page gone)');
    error.message += `\npage: ${page}`;
    throw error;
  }
}
export const see = (driver, text) => shown(driver, byText(text));
// Clicks once the element takes clicks: one shown in a panel still unfolding is visible before
// its centre is, and the driver refuses the click until then.
export async function click(driver, element) {
  for (const end = Date.now() + WAIT; ; await driver.sleep(100)) {
    try {
      return await element.click();
    } catch (error) {
      const notYet = error instanceof webdriverError.ElementNotInteractableError || error instanceof webdriverError.ElementClickInterceptedError;
      if (!notYet || Date.now() > end) throw error;
    }
  }
}
export async function press(driver, label) {
  const button = await shown(driver, byButton(label));
  await driver.wait(until.elementIsEnabled(button), WAIT);
  await click(driver, button);
}

// Types `password` into the password prompt, presses OK and waits for the screen behind it.
// OK does nothing until the page has the record (no identifier to check against), and nothing
// on the prompt shows when it arrives: like a user, press again while the prompt stays.
export async function logIn(driver, password) {
  await (await shown(driver, byInputLabelledBy('Veuillez rentrer votre mot de passe.'))).sendKeys(password);
  const screenBehind = byButton('Sauvegarder et quitter');
  for (const end = Date.now() + WAIT; Date.now() < end; ) {
    const [ok] = await findAll(driver, byButton('OK')).catch(() => []);
    await ok?.click().catch(() => {}); // gone meanwhile, or not clickable yet: look again
    if ((await findAll(driver, screenBehind).catch(() => [])).length > 0) break;
    await driver.sleep(500);
  }
  await shown(driver, screenBehind);
}
