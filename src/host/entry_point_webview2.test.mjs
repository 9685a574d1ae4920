// The entry point script with WebView2's transport, run by node against a fake
// window.chrome.webview: tagged calls, replies matched by tag, in call order, and a reply to a
// call of the previous document settling nothing on the new one.
import { execFileSync } from 'node:child_process';
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { fakePage } from './entry_point_fake_page.mjs';
import { webcrypto } from 'node:crypto';

const script = execFileSync(process.env.ENTRY_POINT_PRINTER, ['kioskadmin', 'webview2'], { encoding: 'utf8' });

/** One document with the script installed; `reply(i, text)` posts the host's reply to call i. */
function page({ fetched = {} } = {}) {
  const posted = [];
  const listeners = [];
  const webview = {
    postMessage: (text) => posted.push(text),
    addEventListener: (type, listener) => type === 'message' && listeners.push(listener),
  };
  const own = { chrome: { webview }, crypto: webcrypto, Uint32Array, Array, Map, Number };
  const fake = fakePage(script, own, { fetched });
  const tag = (i) => posted[i].slice(0, posted[i].indexOf('\n'));
  const receive = (data) => listeners.forEach((listener) => listener({ data }));
  return { ...fake, posted, tag, receive, reply: (i, text) => receive(tag(i) + '\n' + text) };
}

test('each call goes out tagged with this document and its number, then the message', () => {
  const p = page();
  p.window.__kioskadmin_invoke({ cmd: 'get_logo', callback: 1, error: 2, logo: 'a.png' });
  p.window.__kioskadmin_invoke({ cmd: 'quit', callback: 3, error: 4 });
  assert.equal(p.posted.length, 2);
  const [first, second] = p.posted.map((text) => text.split('\n'));
  assert.match(first[0], /^[0-9a-f]{16}\.1$/);
  assert.equal(second[0], first[0].replace(/1$/, '2'));
  assert.equal(first[1], '{"cmd":"get_logo","callback":1,"error":2,"logo":"a.png"}');
  assert.equal(second[1], '{"cmd":"quit","callback":3,"error":4}');
});

test('answers reach the page in call order whatever order the replies come in', async () => {
  const p = page({ fetched: { '/__kioskadmin/answer/big': '["QUJD"]' } });
  p.expect(1, 2, 3);
  for (const id of [1, 2, 3]) p.window.__kioskadmin_invoke({ callback: id, error: id + 10 });
  p.reply(2, '3:"third"');
  p.reply(1, '2@big');
  await p.settled();
  assert.deepEqual(p.answers, []);
  p.reply(0, '1:"first"');
  await p.settled();
  assert.deepEqual(p.answers, [[1, 'first'], [2, ['QUJD']], [3, 'third']]);
  assert.deepEqual(p.fetches, ['/__kioskadmin/answer/big']);
});

test('an empty reply settles its call with nothing and lets the next one through', async () => {
  const p = page();
  p.expect(5, 6);
  p.window.__kioskadmin_invoke('not a command call');
  p.window.__kioskadmin_invoke({ callback: 6 });
  p.reply(1, '6:null');
  p.reply(0, '');
  await p.settled();
  assert.deepEqual(p.answers, [[6, null]]);
  assert.deepEqual(p.logged, []);
});

test('messages that are not a reply of this document are ignored', async () => {
  const p = page();
  p.expect(7);
  p.window.__kioskadmin_invoke({ callback: 7 });
  const [documentId] = p.tag(0).split('.');
  for (const data of [
    '7:"no tag"',
    { data: 'an object' },
    'ffffffffffffffff.1\n7:"another document"',
    `${documentId}.2\n7:"a call never made"`,
    `${documentId}\n7:"no number"`,
  ])
    p.receive(data);
  await p.settled();
  assert.deepEqual(p.answers, []);
  p.reply(0, '7:"mine"');
  p.reply(0, '7:"twice"');
  await p.settled();
  assert.deepEqual(p.answers, [[7, 'mine']]);
});

// The page reloads while a call is running: the host's reply to the old call arrives on the
// new page, whose own first call has the same number. Only the new call's reply settles it.
test("after a reload only the new document's call settles, by its own reply", async () => {
  const before = page();
  before.window.__kioskadmin_invoke({ callback: 1 });
  const after = page();
  after.expect(1, 2);
  after.window.__kioskadmin_invoke({ callback: 2 });
  assert.notEqual(before.tag(0), after.tag(0));
  assert.match(after.tag(0), /\.1$/);
  after.receive(before.tag(0) + '\n1:"old page"');
  await after.settled();
  assert.deepEqual(after.answers, []);
  after.reply(0, '2:"new page"');
  await after.settled();
  assert.deepEqual(after.answers, [[2, 'new page']]);
});
