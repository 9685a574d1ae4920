// The two device tests through the real program: the terminal test against our simulator
// library, and the test ticket written and handed to a fake `lp` (printing-cups.test.mjs prints
// through a real CUPS).
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { copyFileSync, existsSync, mkdirSync, readFileSync, writeFileSync, chmodSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { startProgram, makeSandbox, buildDir } from './harness.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const simulator = join(buildDir, 'tools/terminal-simulator/libNepPosDLL64.so');
const scenarios = join(here, '..', 'tools/terminal-simulator/scenarios');
const paymentLink = { urlNepting: 'https://paiement.example/ws', merchantCode: 'M123', ipTpe: '127.0.0.1' };

test('Tester le TPE reaches the simulator and answers its merchant label or the failure', async (t) => {
  const sandbox = makeSandbox();
  copyFileSync(simulator, join(sandbox.dirs.resources, 'libNepPosDLL64.so'));
  const program = await startProgram(t, {
    sandbox,
    env: { KIOSK_TERMINAL_DELAYS: '0', KIOSK_TERMINAL_SCENARIO: join(scenarios, 'default-success.json') },
  });
  assert.deepEqual(await program.call('test_tpe', paymentLink), { ok: true, value: 'RESTAURANT DEMO' });
  assert.deepEqual(await program.call('test_tpe', { urlNepting: 'u' }), {
    ok: false,
    value: 'invalid args `merchantCode` for command `test_tpe`: command test_tpe missing required key merchantCode',
  });
  assert.deepEqual(program.errorLines(), []);
});

test('Tester le TPE without the library fails with the loading text', async (t) => {
  const program = await startProgram(t);
  const outcome = await program.call('test_tpe', paymentLink);
  assert.equal(outcome.ok, false);
  assert.match(outcome.value, /^Erreur lors du chargement de la dll : /);
  assert.deepEqual(await program.errorLinesWhen((lines) => lines.length > 0), [`[ERROR] ${outcome.value}`]);
});

test('Tester l\'impression writes the ticket and hands it to lp', async (t) => {
  const sandbox = makeSandbox();
  const bin = join(sandbox.dirs.root, 'bin');
  mkdirSync(bin);
  const record = join(sandbox.dirs.root, 'lp-args');
  const input = join(sandbox.dirs.root, 'lp-input.pdf');
  writeFileSync(join(bin, 'lp'), `#!/bin/sh\ncat > '${input}'\nprintf '%s\\n' "$@" > '${record}'\n`);
  chmodSync(join(bin, 'lp'), 0o755);
  const program = await startProgram(t, { sandbox, env: { PATH: `${bin}:${process.env.PATH}` } });

  const data = ['Le Bistrot du Port', '12 quai des Pêcheurs, 17000 La Rochelle', '16/12/2026', '12:30'];
  assert.deepEqual(await program.call('test_ticket', { data }), { ok: true, value: null });
  const pdf = join(sandbox.dirs.runtime, 'test.pdf');
  assert.ok(existsSync(pdf));
  const text = execFileSync('pdftotext', ['-layout', pdf, '-'], { encoding: 'utf8' });
  assert.match(text, /Le Bistrot du Port/);
  assert.match(text, /Le 16\/12\/2026 à 12:30/);
  // lp has ended by the answer; it read the same ticket cut to its content from its standard input.
  assert.match(readFileSync(record, 'utf8'), /^-t\nTicket de test\n-o\nmedia=Custom\.80x\d+\.\dmm\n/);
  const lines = (page) => page.split('\n').map((line) => line.trim()).filter(Boolean);
  assert.deepEqual(lines(execFileSync('pdftotext', ['-layout', input, '-'], { encoding: 'utf8' })), lines(text));
  assert.ok((await program.stderrWhen((text) => text.includes('Impression réussie'))).includes('Impression réussie'));

  const short = await program.call('test_ticket', { data: ['a', 'b', 'c'] });
  assert.equal(short.ok, false);
});
