// The window keeps answering while a command blocks: input reaches the page during a terminal
// test, and quitting or closing the window then ends the program at once with status 0.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { pageState, press, startTerminalTest, startWithTerminal } from './window-input.mjs';

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

test('a click and a key reach the page while a terminal test waits for an answer', async (t) => {
  const program = await startWithTerminal(t);
  await startTerminalTest(program);
  await sleep(1500);  // well into the exchange, which lasts about 30 s
  await press('click');
  await press('key');
  const state = await pageState(program);
  assert.deepEqual(state.inputs.map((input) => input.type), ['mousedown', 'keydown']);
  assert.equal(state.terminal.ended, null, 'the input waited for the terminal test');

  // quit does not wait for the terminal test either.
  await program.driver.executeScript(`window.__kioskadmin_invoke({ cmd: 'quit', callback: 1, error: 2 });`).catch(() => {});
  assert.equal(await program.exitStatus(5000), 0);
});

test('closing the window during a terminal test ends the program with 0', async (t) => {
  const program = await startWithTerminal(t);
  await startTerminalTest(program);
  await sleep(1500);
  assert.equal((await pageState(program)).terminal.ended, null);
  program.closeWindow();
  assert.equal(await program.exitStatus(5000), 0);
});
