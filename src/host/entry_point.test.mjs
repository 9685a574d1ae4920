// The entry point script the program installs, run by node against a fake WebKit message handler:
// replies decoded, large answers fetched, answers in call order, failures logged and survived.
import { execFileSync } from 'node:child_process';
import assert from 'node:assert/strict';
import { test } from 'node:test';
import vm from 'node:vm';
import { fakePage } from './entry_point_fake_page.mjs';

const printer = process.env.ENTRY_POINT_PRINTER;
const script = execFileSync(printer, ['kioskadmin'], { encoding: 'utf8' });

/** A page with the script installed; `reply(text)` is what the host answers to each message. */
function page(reply, { fetched = {} } = {}) {
  const posted = [];
  const handler = {
    postMessage(text) {
      assert.equal(this, handler);
      posted.push(text);
      return reply(text);
    },
  };
  return { posted, ...fakePage(script, { webkit: { messageHandlers: { kioskadmin: handler } } }, { fetched }) };
}

test('a reply carries the answer to the page function it names', async () => {
  const cases = [
    { reply: '7:"RESTAURANT DEMO"', value: 'RESTAURANT DEMO' },
    { reply: '12:{"a":"x:y@z","b":[1,2]}', value: { a: 'x:y@z', b: [1, 2] } },
    { reply: '3:null', value: null },
    { reply: '4:"é € \\u2028"', value: 'é € \u2028' },
  ];
  for (const { reply, value } of cases) {
    const id = Number(reply.slice(0, reply.search(/[:@]/)));
    const p = page(() => Promise.resolve(reply));
    p.expect(id);
    p.window.__kioskadmin_invoke({ cmd: 'get_logo', callback: id, error: id + 1, logo: 'a.png' });
    await p.settled();
    assert.deepEqual(p.posted, [`{"cmd":"get_logo","callback":${id},"error":${id + 1},"logo":"a.png"}`], reply);
    assert.deepEqual(p.answers, [[id, value]], reply);
    assert.deepEqual(p.logged, [], reply);
  }
});

test('a large answer is fetched once from the answers path by its token', async () => {
  const p = page(() => Promise.resolve('9@tok3n'), { fetched: { '/__kioskadmin/answer/tok3n': '["QUJD","REVG"]' } });
  p.expect(9);
  p.window.__kioskadmin_invoke({ cmd: 'get_carrousel', callback: 9, error: 10, images: ['a.png', 'b.png'] });
  await p.settled();
  assert.deepEqual(p.fetches, ['/__kioskadmin/answer/tok3n']);
  assert.deepEqual(p.answers, [[9, ['QUJD', 'REVG']]]);
});

test('answers reach the page in the order of the calls, whenever the replies come', async () => {
  const pending = [];
  const p = page(() => new Promise((resolve) => pending.push(resolve)), {
    fetched: { '/__kioskadmin/answer/big': '"large"' },
  });
  p.expect(1, 2, 3);
  p.window.__kioskadmin_invoke({ callback: 1 });
  p.window.__kioskadmin_invoke({ callback: 2 });
  p.window.__kioskadmin_invoke({ callback: 3 });
  pending[2]('3:"third"');
  pending[1]('2@big');
  await p.settled();
  assert.deepEqual(p.answers, []);
  pending[0]('1:"first"');
  await p.settled();
  assert.deepEqual(p.answers, [[1, 'first'], [2, 'large'], [3, 'third']]);
});

test('a failure is logged and the answers after it are still delivered', async () => {
  const cases = [
    { reply: '', logged: [] },
    { reply: undefined, logged: [] },
    { reply: '5:{not json', logged: [['error', /SyntaxError/]] },
    { reply: '5@gone', logged: [['error', /answer 404/]] },
    { reply: '6:"nobody waits"', logged: [['warn', /no page function _6/]] },
    { reply: () => Promise.reject(new Error('web process gone')), logged: [['error', /web process gone/]] },
  ];
  for (const { reply, logged } of cases) {
    const replies = [typeof reply === 'function' ? reply() : reply, '8:"after"'];
    const p = page(() => replies.shift());
    p.expect(5, 8);
    p.window.__kioskadmin_invoke({ callback: 5 });
    p.window.__kioskadmin_invoke({ callback: 8 });
    await p.settled();
    assert.deepEqual(p.answers, [[8, 'after']], String(reply));
    assert.equal(p.logged.length, logged.length, String(reply));
    logged.forEach(([level, text], i) => {
      assert.equal(p.logged[i][0], level);
      assert.match(p.logged[i][1], text);
    });
  }
});

test('a message JSON cannot write is logged and not sent; one it writes as nothing is sent as undefined', async () => {
  const p = page(() => '');
  const cyclic = {};
  cyclic.self = cyclic;
  p.window.__kioskadmin_invoke(cyclic);
  p.window.__kioskadmin_invoke(undefined);
  await p.settled();
  assert.deepEqual(p.posted, ['undefined']);
  assert.equal(p.logged.length, 1);
  assert.match(p.logged[0][1], /TypeError/);
});

test('the page cannot replace the entry point, nor take the channel from under it', async () => {
  const p = page(() => '1:true');
  const invoke = p.window.__kioskadmin_invoke;
  vm.runInContext('window.__kioskadmin_invoke = () => {}; window.webkit = { messageHandlers: {} };', p.window);
  assert.equal(p.window.__kioskadmin_invoke, invoke);
  assert.throws(() => vm.runInContext("Object.defineProperty(window, '__kioskadmin_invoke', { value: null })", p.window));
  p.expect(1);
  invoke({ callback: 1 });
  await p.settled();
  assert.deepEqual(p.answers, [[1, true]]);
});

test('the handler name and the answers path go in as script literals', () => {
  const hostile = execFileSync(printer, ["a'b\"c\\\u2028"], { encoding: 'utf8' });
  assert.doesNotThrow(() => new vm.Script(hostile));
  assert.match(script, /"\/__kioskadmin\/answer\/"/);
});
