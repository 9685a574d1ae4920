// For the entry point's node tests: a page's globals around an installed script (console, fetch
// of the large answers from `fetched`, what they saw) and the page functions answers reach.
import vm from 'node:vm';

/** Runs `script` in a fresh page whose globals are `own` plus the fakes; answers what they saw. */
export function fakePage(script, own, { fetched = {} } = {}) {
  const logged = [];
  const answers = [];
  const fetches = [];
  const sandbox = {
    ...own,
    console: {
      warn: (...words) => logged.push(['warn', words.join(' ')]),
      error: (...words) => logged.push(['error', words.join(' ')]),
    },
    fetch: async (path) => {
      fetches.push(path);
      const body = fetched[path];
      return body === undefined
        ? { ok: false, status: 404, json: async () => null }
        : { ok: true, status: 200, json: async () => JSON.parse(body) };
    },
    JSON,
    Promise,
    Error,
    String,
  };
  sandbox.window = sandbox;
  vm.createContext(sandbox);
  vm.runInContext(script, sandbox);
  const expect = (...ids) => {
    for (const id of ids) sandbox[`_${id}`] = (value) => answers.push([id, value]);
  };
  const settled = () => new Promise((resolve) => setTimeout(resolve, 20));
  return { window: sandbox, logged, answers, fetches, expect, settled };
}
