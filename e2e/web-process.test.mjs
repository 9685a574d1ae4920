// The real program when its web process dies: the page comes back to the password prompt, and
// after repeated deaths a native message with "Quitter" replaces it.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { readdirSync, readFileSync } from 'node:fs';
import { By } from 'selenium-webdriver';
import { startProgram, startConfigService } from './harness.mjs';
import { shown } from './page-locators.mjs';

const WAIT = 20000;
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const PROMPT = 'Veuillez rentrer votre mot de passe.';
const promptInput = By.xpath(`//input[@aria-labelledby=//p[normalize-space()="${PROMPT}"]/@id]`);

// The program's web process: the child whose command name is WebKitWebProcess.
function webProcessOf(pid) {
  for (const entry of readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = readFileSync(`/proc/${entry}/stat`, 'utf8');
      const parent = Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]);
      if (parent === pid && readFileSync(`/proc/${entry}/comm`, 'utf8').startsWith('WebKitWebProces')) return Number(entry);
    } catch {}
  }
  return 0;
}

async function killWebProcess(program) {
  let target = 0;
  for (const end = Date.now() + WAIT; !target && Date.now() < end; await sleep(100)) target = webProcessOf(program.pid());
  assert.ok(target, 'the program has a web process');
  process.kill(target, 'SIGKILL');
  // Until the host has noticed, the driver may still talk to the dead page.
  for (const end = Date.now() + WAIT; webProcessOf(program.pid()) === target && Date.now() < end; ) await sleep(100);
}

const promptShown = (driver) => shown(driver, promptInput);

test('a killed web process brings the page back; repeated deaths show a message whose Quitter ends with 0', { timeout: 180000 }, async (t) => {
  const service = await startConfigService(t);
  const record = await service.getRecord();
  assert.equal(await service.createPassword(record._id, 'Cassoulet'), 201);
  const program = await startProgram(t);
  const { driver } = program;
  await (await promptShown(driver)).sendKeys('à moitié tapé');

  const loads = () => service.log().split('\n').filter((line) => line.startsWith('GET /configuration 200')).length;
  const first = loads();

  await killWebProcess(program);
  // A fresh page starts again: it reads the record once more and shows the password prompt. (The
  // driver keeps talking to the dead page, so the service's log and a screenshot tell.)
  for (const end = Date.now() + WAIT; loads() < first + 1 && Date.now() < end; ) await sleep(200);
  assert.equal(loads(), first + 1, `the page is loaded again; standard error:\n${program.stderr().slice(-3000)}`);
  await sleep(1500);
  execFileSync('import', ['-window', 'root', '/tmp/kioskadmin-web-process-reloaded.png'], {
    env: { ...process.env, DISPLAY: program.display },
  });
  assert.deepEqual(program.errorLines().filter((line) => line.includes('page')), [
    "[ERROR] La page d'administration s'est arrêtée (plantage) : elle est rechargée",
  ]);

  // Two more deaths within the minute: no more reloading, a native message instead.
  await killWebProcess(program);
  for (const end = Date.now() + WAIT; loads() < first + 2 && Date.now() < end; ) await sleep(200);
  await killWebProcess(program);
  await sleep(1000);
  assert.equal(
    program.errorLines().filter((line) => line.includes('page')).at(-1),
    "[ERROR] La page d'administration s'est arrêtée (plantage) trop souvent : elle n'est plus rechargée",
  );
  assert.equal(webProcessOf(program.pid()), 0, 'no page is loaded again');
  execFileSync('import', ['-window', 'root', '/tmp/kioskadmin-web-process-stopped.png'], {
    env: { ...process.env, DISPLAY: program.display },
  });
  // "Quitter" has the focus: the Enter key presses it (a native widget WebDriver cannot reach).
  execFileSync('xdotool', ['key', 'Return'], { env: { ...process.env, DISPLAY: program.display } });
  assert.equal(await program.exitStatus(WAIT), 0);
});
