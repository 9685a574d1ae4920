// The built page in a second engine, Debian's Chromium, against the real configuration service;
// the native side is a recording stand-in for the command entry point.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { startConfigService, readRepoSeed } from './harness.mjs';
import { fakeEntryPoint, logIn, openPortraitPage, screenshot, servePage } from './chromium-page.mjs';

// The seed lists every saved key in the save body's order; the page's own tests hold it to the page's table.
const SAVED_KEYS = Object.keys(readRepoSeed()).filter((key) => key !== '_id');

test('the page loads, saves the whole record to the service and quits through the entry point', { timeout: 90000 }, async (t) => {
  const seed = {
    ...readRepoSeed(),
    bornePrincipal: false,
    imagesCarrousel: ['un.png', 'deux.png'],
    imagesBandeau: ['bandeau.png'],
    imageLogo: 'logo.png',
  };
  const service = await startConfigService(t, { seed });
  assert.equal(await service.createPassword(seed._id, 'secret'), 201);
  const url = await servePage(t);

  const page = await openPortraitPage(t);
  const problems = [];
  page.on('pageerror', (error) => problems.push(String(error)));
  page.on('console', (message) => {
    // The browser asks for a favicon of its own accord; the page has none.
    if (message.type() === 'error' && !message.location().url.endsWith('/favicon.ico')) problems.push(message.text());
  });
  await page.addInitScript(fakeEntryPoint);
  // The prompt comes with the document, before any script; the script takes it over without a
  // mismatch (React would report one as an error, which fails this test below).
  const documentText = await (await page.request.get(url)).text();
  assert.match(documentText, /<div id="root">.*Veuillez rentrer votre mot de passe\..*<\/div>/s);
  await page.goto(url);

  await page.getByText('Veuillez rentrer votre mot de passe.').waitFor();
  await page.waitForFunction(() => window.__calls.length >= 3);
  // The three image calls do not wait for one another: their order is free.
  const byText = (a, b) => JSON.stringify(a).localeCompare(JSON.stringify(b));
  assert.deepEqual((await page.evaluate(() => window.__calls)).sort(byText), [
    { cmd: 'get_carrousel', args: { images: ['bandeau.png'] } },
    { cmd: 'get_carrousel', args: { images: ['un.png', 'deux.png'] } },
    { cmd: 'get_logo', args: { logo: 'logo.png' } },
  ]);

  await logIn(page);
  const address = 'http://127.0.0.1:9000/borne-principale';
  await page.getByLabel('Adresse du Webservice de la borne principale (Récupération programmation et mise en page borne)').fill(address);

  const sent = page.waitForRequest((request) => request.method() === 'PUT');
  await page.getByRole('button', { name: 'Sauvegarder et quitter' }).click();
  const request = await sent;
  assert.equal(request.url(), `${service.url}/configuration/${seed._id}`);
  // Within the session the password check opened.
  assert.match(request.headers().authorization, /^Bearer [0-9a-f]{64}$/);
  const body = request.postDataJSON();
  assert.deepEqual(Object.keys(body), SAVED_KEYS);
  await page.getByText("Configuration sauvegardée ! Voulez-vous quitter l'application ?").waitFor();
  const { _id, ...saved } = seed;
  assert.deepEqual(body, { ...saved, urlWsPrincipal: address, firstConnection: false });
  assert.deepEqual(await service.getRecord(), { _id, ...body });

  await page.getByRole('button', { name: 'Quitter', exact: true }).click();
  await page.waitForFunction(() => window.__calls.some((call) => call.cmd === 'quit'));
  assert.deepEqual((await page.evaluate(() => window.__calls)).at(-1), { cmd: 'quit', args: {} });
  assert.deepEqual(problems, []);
});

test('hostile texts in the record are shown as text, never run, and saved back unchanged', { timeout: 180000 }, async (t) => {
  const markup = '<img src=x onerror="window.__ran=1"><script>window.__ran=2</script><b>gras</b>&amp;';
  const controls = 'a\u0001b\u0007c\u001bd\u007fe\tf';
  const rightToLeft = '\u202eشاورما\u202c \u200fمطعم\u200e';
  const repoSeed = readRepoSeed();
  const seed = {
    ...repoSeed,
    nomRestaurant: markup,
    adresseRestaurant: 'x'.repeat(1_000_000),
    nomBorne: controls,
    siret: rightToLeft,
    naf: '{{constructor.constructor("window.__ran=3")()}}',
    nomSupport: '${window.__ran=4}',
    imageLogo: '"><img src=x onerror="window.__ran=5">.png',
    imagesCarrousel: ['<svg onload="window.__ran=6">.png'],
    traduction: { ...repoSeed.traduction, accueil: { titre: markup + rightToLeft } },
  };
  const service = await startConfigService(t, { seed });
  assert.equal(await service.createPassword(seed._id, 'secret'), 201);
  const url = await servePage(t);

  const page = await openPortraitPage(t);
  const dialogs = [];
  page.on('dialog', (dialog) => dialogs.push(dialog.message()) && dialog.dismiss());
  await page.addInitScript(fakeEntryPoint);
  await page.goto(url);
  await logIn(page);

  const shown = await page.evaluate(() => ({
    ran: window.__ran,
    injected: document.querySelectorAll('img[src="x"], script:not([type=module]), svg[onload], b').length,
    text: document.body.innerText,
    values: [...document.querySelectorAll('input')].map((input) => input.value),
  }));
  assert.equal(shown.ran, undefined, 'no hostile text ran');
  assert.equal(shown.injected, 0, 'no hostile text became markup');
  assert.deepEqual(dialogs, []);
  // Wherever a field shows one of them, it shows the very characters.
  const hostile = [markup, seed.adresseRestaurant, controls, rightToLeft, seed.naf, seed.nomSupport];
  for (const value of shown.values.filter((value) => hostile.some((text) => text.slice(0, 8) === value.slice(0, 8))))
    assert.ok(hostile.includes(value), `a field shows ${JSON.stringify(value.slice(0, 60))} as it is`);

  const sent = page.waitForRequest((request) => request.method() === 'PUT');
  await page.getByRole('button', { name: 'Sauvegarder et quitter' }).click();
  const body = (await sent).postDataJSON();
  await page.getByText("Configuration sauvegardée ! Voulez-vous quitter l'application ?").waitFor();
  const { _id, ...saved } = seed;
  assert.deepEqual(body, { ...saved, firstConnection: false });
  assert.deepEqual(await service.getRecord(), { _id, ...body });
});

test('a save after the session ended asks for the password again and keeps every edit', { timeout: 120000 }, async (t) => {
  const seed = readRepoSeed();
  const service = await startConfigService(t);
  assert.equal(await service.createPassword(seed._id, 'secret'), 201);
  const url = await servePage(t);
  const page = await openPortraitPage(t);
  const saves = [];
  page.on('request', (request) => request.method() === 'PUT' && saves.push(request));
  await page.addInitScript(fakeEntryPoint);
  await page.goto(url);
  await logIn(page);
  await page.getByLabel('Nom de la borne').fill('Borne de la terrasse');
  await page.getByLabel('Nom du Restaurant').fill('Le Relais');
  // Hours without use later, the service has ended the session.
  service.endSessions();
  await page.getByRole('button', { name: 'Sauvegarder et quitter' }).click();
  const popup = page.getByRole('dialog', { name: 'Session expirée' });
  await popup.waitFor();
  await screenshot(page, 'session-password-popup.png');
  assert.equal((await service.getRecord()).nomBorne, seed.nomBorne, 'the refused save changed nothing');
  await popup.getByLabel(/Votre session a expiré/).fill('mauvais');
  await popup.getByRole('button', { name: 'OK', exact: true }).click();
  await popup.getByText('Mauvais mot de passe. Veuillez réessayer.').waitFor();
  await popup.getByLabel('Mauvais mot de passe. Veuillez réessayer.').fill('secret');
  await popup.getByRole('button', { name: 'OK', exact: true }).click();
  await page.getByText("Configuration sauvegardée ! Voulez-vous quitter l'application ?").waitFor();
  assert.equal(saves.length, 2);
  assert.notEqual(saves[0].headers().authorization, saves[1].headers().authorization);
  assert.equal(saves[1].postData(), saves[0].postData());
  assert.deepEqual(await service.getRecord(), { _id: seed._id, ...saves[1].postDataJSON() });
  assert.equal((await service.getRecord()).nomBorne, 'Borne de la terrasse');
  assert.equal((await service.getRecord()).nomRestaurant, 'Le Relais');
  assert.match(service.log(), /PUT \/configuration\/\S+ 401/);
});

// Logs in to the main screen of the seed record changed by `changes` (see editStoredRecord) in
// the built page; answers the page and the service.
async function openMainScreen(t, changes) {
  const service = await startConfigService(t);
  assert.equal(await service.createPassword(readRepoSeed()._id, 'secret'), 201);
  service.editStoredRecord(changes);
  const url = await servePage(t);
  const page = await openPortraitPage(t);
  await page.addInitScript(fakeEntryPoint);
  await page.goto(url);
  await logIn(page);
  return { page, service };
}


test('the mock-up draws a colour stored without "#", tags without a secondary colour in the text colour, the seeded footer spaced', { timeout: 90000 }, async (t) => {
  const { page, service } = await openMainScreen(t, { couleurPrincipale: 'c0392b', couleurSecondaire: undefined });
  const { _id, ...delivered } = await service.getRecord();
  assert.equal('couleurSecondaire' in delivered, false);
  const drawn = await page.evaluate(() => {
    const style = (selector) => getComputedStyle(document.querySelector(selector));
    return {
      painted: ['.borne-header-container', '.borne-menu-container', '.borne-footer-container'].map((part) => style(part).backgroundColor),
      text: style('.borne-filtre-container').color,
      tags: [...document.querySelectorAll('.borne-filtre-tag')].map((tag) => [getComputedStyle(tag).color, getComputedStyle(tag).backgroundColor]),
      prices: [...document.querySelectorAll('.borne-articles-article-info')].map((price) => getComputedStyle(price).color),
      footer: [...document.querySelectorAll('.borne-footer-menu span')].map((span) => span.textContent),
    };
  });
  await screenshot(page, 'mockup-colours-without-hash.png');
  assert.deepEqual(drawn.painted, Array(3).fill('rgb(192, 57, 43)'));
  assert.notEqual(drawn.text, 'rgb(255, 255, 255)');
  assert.deepEqual(drawn.tags, Array(2).fill([drawn.text, 'rgba(0, 0, 0, 0)']));
  assert.deepEqual(drawn.prices, Array(3).fill(drawn.text));
  assert.deepEqual(drawn.footer, ['0 article(s)', 'Voir mon panier', '0.00€']);

  // Nothing moved the pickers: the colours go back as they came (our service then refuses them).
  const sent = page.waitForRequest((request) => request.method() === 'PUT');
  await page.getByRole('button', { name: 'Sauvegarder et quitter' }).click();
  assert.deepEqual((await sent).postDataJSON(), delivered);
});

// The service on its seed with the password "secret", the built page served, and a portrait page
// with the stand-in entry point, not yet opened.
async function prepareSeededPage(t) {
  const seed = readRepoSeed();
  const service = await startConfigService(t, { seed });
  assert.equal(await service.createPassword(seed._id, 'secret'), 201);
  const url = await servePage(t);
  const page = await openPortraitPage(t);
  await page.addInitScript(fakeEntryPoint);
  return { page, url };
}

test('one main landmark and one level-one heading on every screen; every control named in French', { timeout: 90000 }, async (t) => {
  const { page, url } = await prepareSeededPage(t);
  await page.goto(url);
  const cdp = await page.context().newCDPSession(page);
  const landmarks = async () => {
    const heading = page.getByRole('heading', { level: 1 });
    assert.equal(await page.getByRole('main').count(), 1);
    assert.deepEqual(await heading.allTextContents(), ['Administration de la borne']);
    // Read, not drawn.
    const box = await heading.boundingBox();
    assert.ok(box.width <= 1 && box.height <= 1, JSON.stringify(box));
  };
  await page.getByLabel('Veuillez rentrer votre mot de passe.').waitFor();
  await landmarks();
  await logIn(page);
  await landmarks();

  // The names the browser gives the controls: none empty, none the drawn sign or the picker's English.
  const { nodes } = await cdp.send('Accessibility.getFullAXTree');
  const controls = nodes
    .filter((node) => !node.ignored && ['button', 'radio', 'slider', 'switch', 'checkbox', 'textbox', 'combobox'].includes(node.role?.value))
    .map((node) => [node.role.value, node.name?.value ?? '']);
  assert.ok(controls.length > 30, JSON.stringify(controls));
  assert.deepEqual(controls.filter(([, name]) => ['', '-', '+', 'Color', 'Hue'].includes(name.trim())), []);
  const named = (role) => controls.filter(([r]) => r === role).map(([, name]) => name);
  for (const name of ['Diminuer le délai de la pop-up', 'Augmenter le délai de la pop-up', "Diminuer le délai d'inactivité", "Augmenter le délai d'inactivité"])
    assert.ok(named('button').includes(name), name);
  assert.deepEqual(named('radio'), ['Cartes arrondies', 'Cartes carrées', 'Images sans fond', 'Images avec fond']);
  assert.deepEqual(named('slider'), [
    'Couleur principale : saturation et luminosité',
    'Couleur principale : teinte',
    'Couleur secondaire : saturation et luminosité',
    'Couleur secondaire : teinte',
  ]);

  // The names lead to the controls that do what they say.
  await page.getByRole('button', { name: "Augmenter le délai d'inactivité" }).click();
  await page.getByRole('group', { name: "Délai d'inactivité" }).getByText('121').waitFor();
  await page.getByRole('radio', { name: 'Cartes carrées' }).click();
  assert.equal(await page.getByRole('radio', { name: 'Cartes carrées' }).getAttribute('aria-checked'), 'true');
  const area = page.getByRole('slider', { name: 'Couleur principale : saturation et luminosité' });
  await area.focus();
  await page.keyboard.press('ArrowUp');
  await page.waitForFunction(() => /^Saturation \d+ %, luminosité \d+ %$/.test(document.querySelector('.react-colorful__saturation [role="slider"]').getAttribute('aria-valuetext')));
  await screenshot(page, 'main-screen-names.png');
});

test('a screen whose file fails to load shows the error popup; "Quitter" quits, "Recharger" brings the page back', { timeout: 120000 }, async (t) => {
  const { page, url } = await prepareSeededPage(t);
  const logged = [];
  page.on('console', (message) => message.type() === 'error' && logged.push(message.text()));
  // The main screen's file is lost on the way, as on a busy machine or during an update.
  const mainScreenFile = /\/assets\/main-screen-[^/]*\.js$/;
  let refused = 0;
  await page.route(mainScreenFile, (route) => {
    refused += 1;
    return route.abort();
  });
  await page.goto(url);
  await page.getByLabel('Veuillez rentrer votre mot de passe.').fill('secret');
  await page.waitForFunction(() => window.__calls.some((call) => call.cmd === 'get_logo'));
  await page.getByRole('button', { name: 'OK', exact: true }).click();

  const popup = page.getByRole('dialog', { name: 'Erreur de la page' });
  await popup.waitFor();
  await screenshot(page, 'page-error-popup.png');
  // Asked for by the preload, again when the screen is drawn (the browser may ask twice for a
  // module): a few times, never in a loop.
  assert.ok(refused >= 1 && refused <= 4, `the file was asked for ${refused} times`);
  assert.ok(logged.some((text) => text.startsWith('Page render error:')), JSON.stringify(logged));
  await popup.getByRole('button', { name: 'Quitter' }).click();
  assert.deepEqual(await page.evaluate(() => window.__calls.filter((call) => call.cmd === 'quit')), [{ cmd: 'quit', args: {} }]);

  await page.unroute(mainScreenFile);
  await popup.getByRole('button', { name: 'Recharger' }).click();
  await logIn(page);
  assert.equal(await page.getByRole('dialog', { name: 'Erreur de la page' }).count(), 0);
  assert.equal(await page.getByRole('region', { name: 'Carrousel' }).count(), 1);
});

test('the first connection asks for the setup code a guarded service waits for, and creates the password with it', { timeout: 90000 }, async (t) => {
  const seed = { ...readRepoSeed(), firstConnection: true };
  const service = await startConfigService(t, { seed });
  const code = service.setupCode();
  const url = await servePage(t);
  const page = await openPortraitPage(t);
  await page.addInitScript(fakeEntryPoint);
  await page.goto(url);

  // The terminal test fails (no such command here): "OK" leads to the password step.
  await page.getByText(/n'a pas pu se connecter au terminal bancaire/).waitFor();
  await page.getByRole('button', { name: 'OK', exact: true }).click();
  await page.getByLabel("Veuillez rentrer un mot de passe pour l'application d'administration.").fill('mot de passe');
  await page.getByRole('button', { name: 'OK', exact: true }).click();
  const codeField = page.getByLabel(/Veuillez rentrer le code d'installation de la borne/);
  await codeField.waitFor();
  assert.equal(await codeField.evaluate((input) => input === document.activeElement), true);
  if (process.env.E2E_SCREENSHOT_DIR) await page.screenshot({ path: join(process.env.E2E_SCREENSHOT_DIR, 'setup-code-step.png') });
  await codeField.fill('2222-3333-4444');
  await page.getByRole('button', { name: 'OK', exact: true }).click();
  await page.getByText("Code d'installation incorrect. Veuillez réessayer.").waitFor();
  if (process.env.E2E_SCREENSHOT_DIR) await page.screenshot({ path: join(process.env.E2E_SCREENSHOT_DIR, 'setup-code-refused.png') });
  await page.getByLabel("Code d'installation incorrect. Veuillez réessayer.").fill(code.toLowerCase());
  await page.getByRole('button', { name: 'OK', exact: true }).click();
  await page.getByRole('button', { name: 'Sauvegarder et quitter' }).waitFor();
  assert.equal(await service.checkPassword(seed._id, 'mot de passe'), 200);
  assert.equal((await service.getRecord()).firstConnection, false);
});
