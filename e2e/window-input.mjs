// Real input for the program's window (XTEST through xdotool), and what the page saw of it:
// shared by the responsiveness test and its bench.
import { execFile } from 'node:child_process';
import { promisify } from 'node:util';
import { copyFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { buildDir, makeSandbox, startDisplay, startProgram } from './harness.mjs';

const run = promisify(execFile);
const here = dirname(fileURLToPath(import.meta.url));
const simulator = join(buildDir, 'tools/terminal-simulator/libNepPosDLL64.so');
export const noAnswerScenario = join(here, '..', 'tools/terminal-simulator/scenarios/no-answer.json');
export const paymentLink = { urlNepting: 'https://paiement.example/ws', merchantCode: 'M123', ipTpe: '127.0.0.1' };

// The program with the simulator in its resources folder playing `scenario` (delays skipped).
export async function startWithTerminal(t, scenario = noAnswerScenario) {
  const sandbox = makeSandbox();
  copyFileSync(simulator, join(sandbox.dirs.resources, 'libNepPosDLL64.so'));
  const program = await startProgram(t, {
    sandbox,
    env: { KIOSK_TERMINAL_DELAYS: '0', KIOSK_TERMINAL_SCENARIO: scenario },
  });
  // Records, with the wall clock, each press that reaches the page.
  await program.driver.executeScript(`
    window.__inputs = [];
    for (const type of ['mousedown', 'keydown'])
      window.addEventListener(type, (event) => window.__inputs.push({ type, key: event.key ?? null, at: Date.now() }), true);`);
  return program;
}

// Starts a terminal test from the page without waiting for it (from a timer, so this script's
// own answer never waits behind the command); its end is noted in the page.
export function startTerminalTest(program) {
  return program.driver.executeScript(
    `const link = arguments[0];
     window.__terminal = { started: Date.now(), ended: null, answer: null };
     window._801 = (value) => Object.assign(window.__terminal, { ended: Date.now(), answer: { ok: true, value } });
     window._802 = (value) => Object.assign(window.__terminal, { ended: Date.now(), answer: { ok: false, value } });
     setTimeout(() => window.__kioskadmin_invoke({ cmd: 'test_tpe', callback: 801, error: 802, ...link }), 300);`,
    paymentLink,
  );
}

// A click near the window's bottom-left corner (away from the page's controls) or a Shift
// press; answers the wall-clock time just before it was sent. (`mousemove --sync` to where the
// pointer already is waits seconds for a move that never comes: hence no --sync.)
export async function press(kind) {
  const env = { ...process.env, DISPLAY: await startDisplay() };
  const sent = Date.now();
  await run('xdotool', kind === 'click' ? ['mousemove', '20', '1900', 'click', '1'] : ['key', 'shift'], { env });
  return sent;
}

// What the page has seen so far, and the terminal test's state.
export function pageState(program) {
  return program.driver.executeScript('return { inputs: window.__inputs, terminal: window.__terminal ?? null };');
}
