// Screens other than the kiosk's own: where the page should lie on them, and reading the
// screen back as a user sees it (OCR). Shared by the X11 and Wayland tests.
import { execFileSync } from 'node:child_process';
import { byButton, shown } from './page-locators.mjs';

export const PAGE = { width: 1080, height: 1920 };

// The texts of the first screen: the wizard's title and its popup after the failed terminal test.
export const FIRST_SCREEN = {
  title: 'Première connexion',
  failed:
    "L'application n'a pas pu se connecter au terminal bancaire. Pensez à compléter/modifier les informations nécessaires dans les paramètres.",
  newPassword: "Veuillez rentrer un mot de passe pour l'application d'administration.",
};

// Where the whole page lies on a screen of width x height: the largest scale at which it all
// shows, centred.
export function expectedFit(width, height) {
  const scale = Math.min(width / PAGE.width, height / PAGE.height);
  return { scale, x: (width - PAGE.width * scale) / 2, y: (height - PAGE.height * scale) / 2 };
}

// The text tesseract reads on a screenshot (PNG bytes), in French, whitespace folded. The
// picture is cut to what is drawn and enlarged: the page's print drawn at half size is too small
// to read.
export function readScreen(png) {
  const larger = execFileSync('convert', ['png:-', '-fuzz', '5%', '-trim', '+repage', '-resize', '300%', 'png:-'], { input: png, maxBuffer: 256 << 20 });
  const text = execFileSync('tesseract', ['stdin', 'stdout', '-l', 'fra'], { input: larger, maxBuffer: 16 << 20, stdio: ['pipe', 'pipe', 'ignore'] });
  return text.toString('utf8').replace(/\s+/g, ' ');
}

// The page's layout size and its OK button's box, in the page's own pixels.
export async function pageLayout(driver) {
  const ok = await shown(driver, byButton('OK'));
  return driver.executeScript(
    `const box = arguments[0].getBoundingClientRect();
     return { width: innerWidth, height: innerHeight,
              ok: { x: box.left + box.width / 2, y: box.top + box.height / 2, width: box.width, height: box.height } };`,
    ok,
  );
}

// A PNG's size in pixels, from its header.
export const pngSize = (png) => ({ width: png.readUInt32BE(16), height: png.readUInt32BE(20) });

// The colour of one pixel of a screenshot (PNG bytes), as [r, g, b].
export function colourAt(png, x, y) {
  const text = execFileSync('convert', ['png:-', '-crop', `1x1+${Math.round(x)}+${Math.round(y)}`, '-depth', '8', 'txt:-'], { input: png }).toString();
  return /\((\d+),(\d+),(\d+)/.exec(text).slice(1, 4).map(Number);
}

// The popup's OK button, red (#c63f3f) under its white label: tesseract does not read a
// two-letter label in a small button, so the test looks for the button itself at the place
// where the page, scaled by `fit`, draws it: just inside its left end.
export function okButtonShows(png, fit, ok) {
  const at = colourAt(png, fit.x + (ok.x - ok.width * 0.4) * fit.scale, fit.y + ok.y * fit.scale);
  return [0xc6, 0x3f, 0x3f].every((value, i) => Math.abs(value - at[i]) < 24) ? true : `found rgb(${at})`;
}
