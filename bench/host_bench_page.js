// The page of host_bench: times command calls against fetches of plain assets from the same
// private scheme, then hands its figures to the host through the bench_done command.
// BENCH_SETUP (sizes, image names, counts) is defined by the host in the document before this runs.

const setup = window.BENCH_SETUP;
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = sorted.length >> 1;
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
};

// The page's callCommand draws its callback numbers from the cryptographic source a batch at a time.
const drawn = new Uint32Array(64);
let unused = 0;
function randomId() {
  if (unused === 0) {
    crypto.getRandomValues(drawn);
    unused = drawn.length;
  }
  return drawn[--unused];
}

// Calls not yet answered, by failure function name, with when they were made.
const outstanding = new Map();

// A call left unanswered ends the bench with an error instead of hanging it. One watchdog for
// all calls: the page sets no timer per call, so neither does its stand-in here.
setInterval(() => {
  const now = performance.now();
  for (const [ko, made] of outstanding)
    if (now - made > setup.answerTimeoutMs) window[ko](`no answer after ${setup.answerTimeoutMs} ms`);
}, 1000);

// The same contract as the page's callCommand, but the success function notes the time at which
// it received its value, so the figure ends when _N has the value.
function timedCall(cmd, args = {}) {
  return new Promise((resolve, reject) => {
    const ids = [randomId(), randomId()];
    const ok = `_${ids[0]}`;
    const ko = `_${ids[1]}`;
    window[ok] = (value) => {
      const at = performance.now();
      delete window[ok];
      delete window[ko];
      outstanding.delete(ko);
      resolve({ value, at });
    };
    window[ko] = (error) => {
      delete window[ok];
      delete window[ko];
      outstanding.delete(ko);
      reject(new Error(`${cmd}: ${JSON.stringify(error)}`));
    };
    outstanding.set(ko, performance.now());
    window.__kioskadmin_invoke({ cmd, callback: ids[0], error: ids[1], ...args });
  });
}

const call = async (cmd, args) => (await timedCall(cmd, args)).value;

async function command(cmd, args) {
  const start = performance.now();
  const { value, at } = await timedCall(cmd, args);
  return { ms: at - start, value };
}

async function fetchJson(path) {
  const start = performance.now();
  const value = await (await fetch(path)).json();
  return { ms: performance.now() - start, value };
}

async function fetchText(path) {
  const start = performance.now();
  const value = await (await fetch(path)).text();
  return { ms: performance.now() - start, value };
}

function timerResolution() {
  let smallest = Infinity;
  for (let i = 0; i < 200; ++i) {
    const a = performance.now();
    let b = a;
    while (b === a) b = performance.now();
    smallest = Math.min(smallest, b - a);
  }
  return smallest;
}

// Round trips, in blocks that alternate between the command and the baseline fetch.
async function roundTrips() {
  const block = 50;
  const blocks = Math.ceil(setup.roundTrips / block);
  const ours = { each: [], blockMeans: [] };
  const fetches = { each: [], blockMeans: [] };
  const onUiThread = { each: [], blockMeans: [] };
  const runs = [
    [ours, () => timedCall('get_carrousel', { images: [] }).then(({ at }) => at)],
    [fetches, () => fetch('/tiny.txt').then((r) => r.text()).then(() => performance.now())],
    // A command that runs on the UI thread: the same road without the worker.
    [onUiThread, () => timedCall('bench_nothing').then(({ at }) => at)],
  ];
  for (const [, once] of runs) for (let i = 0; i < 100; ++i) await once();  // warm-up
  for (let b = 0; b < blocks; ++b) {
    for (const [figures, once] of runs) {
      const blockStart = performance.now();
      for (let i = 0; i < block; ++i) {
        const start = performance.now();
        const end = await once();
        figures.each.push(end - start);
      }
      figures.blockMeans.push((performance.now() - blockStart) / block);
    }
  }
  const summary = (f) => ({ median: median(f.each), medianOfBlockMeans: median(f.blockMeans), count: f.each.length });
  return { ours: summary(ours), fetch: summary(fetches), onUiThread: summary(onUiThread) };
}

function check(answer, size) {
  const expected = size.lengths;
  if (!Array.isArray(answer) || answer.length !== expected.length) throw new Error(`${size.label}: wrong answer shape`);
  answer.forEach((text, i) => {
    if (typeof text !== 'string' || text.length !== expected[i]) throw new Error(`${size.label}: wrong length at ${i}`);
  });
}

async function largeAnswers() {
  const results = [];
  for (const size of setup.sizes) {
    const args = { images: size.names };
    const jsonPath = `/floor/${size.label}.json`;
    // One of each first: checks the values and warms the paths.
    const first = (await command('get_carrousel', args)).value;
    check(first, size);
    const floor = (await fetchJson(jsonPath)).value;
    check(floor, size);
    if (first.some((text, i) => text !== floor[i])) throw new Error(`${size.label}: answer differs from the asset`);
    await fetchText(jsonPath);
    const times = { ours: [], floorJson: [], floorText: [], parseOnly: [] };
    for (let i = 0; i < setup.largeRuns; ++i) {
      await sleep(150);
      times.ours.push((await command('get_carrousel', args)).ms);
      await sleep(150);
      times.floorJson.push((await fetchJson(jsonPath)).ms);
      await sleep(150);
      const text = await fetchText(jsonPath);
      times.floorText.push(text.ms);
      const parseStart = performance.now();
      JSON.parse(text.value);
      times.parseOnly.push(performance.now() - parseStart);
    }
    results.push({
      label: size.label,
      base64Bytes: size.lengths.reduce((a, b) => a + b, 0),
      ours: median(times.ours),
      floorJson: median(times.floorJson),
      floorText: median(times.floorText),
      parseOnly: median(times.parseOnly),
      runs: times,
    });
  }
  return results;
}

// Peak memory of one delivery of the largest answer, alone in fresh processes (the engine keeps
// what earlier deliveries used), so the host resets the peaks just before it.
async function peak(way) {
  const size = setup.sizes[setup.sizes.length - 1];
  const once = way === 'ours'
    ? () => call('get_carrousel', { images: size.names })
    : () => fetch(`/floor/${size.label}.json`).then((r) => r.json());
  await sleep(300);
  await call('bench_peak_reset');
  await call('bench_peak', { label: `rest-${way}` });
  const value = await once();
  check(value, size);
  await call('bench_peak', { label: way });
}

(async () => {
  const results = { timerResolution: timerResolution() };
  try {
    if (setup.peakOnly) {
      await peak(setup.peakOnly);
    } else {
      results.roundTrip = await roundTrips();
      if (!setup.roundTripOnly) results.large = await largeAnswers();
    }
  } catch (error) {
    results.error = String(error && error.stack ? `${error}\n${error.stack}` : error);
  }
  window.__kioskadmin_invoke({ cmd: 'bench_done', callback: 0, error: 0, results: JSON.stringify(results) });
})();
