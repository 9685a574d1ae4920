// How long real input takes to reach the page while a terminal test waits on a terminal that
// never answers, beside the same input with nothing running. Target: within one frame (16 ms).
//   node bench/input-latency.mjs [presses]     (after scripts/build; starts its own Xvfb)
import { pageState, press, startTerminalTest, startWithTerminal } from '../e2e/window-input.mjs';

const presses = Number(process.argv[2] ?? 10);
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const cleanups = [];
const t = { after: (fn) => cleanups.push(fn) };

// Sends `presses` inputs 200 ms apart without asking the page anything meanwhile (a blocked
// window would hold the question too); answers each one's delay until the page saw it.
let sentSoFar = 0;
const sendTimes = [];
async function measure(program) {
  const first = sentSoFar;
  const sent = [];
  for (let i = 0; i < presses; i++) {
    sent.push(await press(i % 2 ? 'key' : 'click'));
    await sleep(200);
  }
  sentSoFar += presses;
  sendTimes.push(...sent);
  let inputs = [];
  for (const end = Date.now() + 120000; Date.now() < end && inputs.length < sentSoFar; await sleep(20))
    inputs = (await pageState(program)).inputs;
  return sent.map((at, i) => (inputs[first + i] ? inputs[first + i].at - at : Infinity));
}

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const ms = (value) => (Number.isFinite(value) ? `${value} ms` : 'never');

try {
  const program = await startWithTerminal(t);
  await sleep(500);
  const idle = await measure(program);
  await startTerminalTest(program);
  await sleep(1500);
  const during = await measure(program);
  const { terminal, inputs } = await pageState(program);
  const lastSeen = inputs.at(-1).at;
  const stillRunning = terminal.ended === null || terminal.ended > lastSeen;
  const since = (at) => `+${at - terminal.started} ms`;

  const rows = [
    ['measure', 'ours', 'baseline (no test running)', 'target', 'met'],
    [`input to page during a terminal test, median of ${presses}`, ms(median(during)), ms(median(idle)), '<= 16 ms',
      median(during) <= 16 ? 'met' : 'NOT met'],
    [`input to page during a terminal test, worst of ${presses}`, ms(Math.max(...during)), ms(Math.max(...idle)), '(info)', ''],
  ];
  const widths = rows[0].map((_, i) => Math.max(...rows.map((row) => row[i].length)));
  for (const row of rows) console.log(row.map((cell, i) => cell.padEnd(widths[i])).join(' | '));
  console.log(`\nclick / Shift key sent with xdotool (XTEST) under Xvfb; each delay runs from just before the`);
  console.log(`send to the page's capture listener (both wall clocks, 1 ms resolution). The terminal test`);
  console.log(`(simulator, no-answer scenario) was ${stillRunning ? 'still running' : 'ALREADY OVER'} when the page saw the last press.`);
  console.log(`From the test's start: presses sent ${since(sendTimes[presses])} to ${since(sendTimes.at(-1))}, seen by the page`);
  console.log(`${since(inputs[presses].at)} to ${since(lastSeen)}; the test ${terminal.ended ? `answered at ${since(terminal.ended)}` : 'had not answered yet'}.`);
  await program.driver.executeScript(`window.__kioskadmin_invoke({ cmd: 'quit', callback: 1, error: 2 });`).catch(() => {});
} finally {
  for (const cleanup of cleanups.reverse()) await cleanup();
  process.exit(0);
}
