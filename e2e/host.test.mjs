// The real program: its page served from the executable, the command channel, quit and start-up failure.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { writeFileSync, existsSync } from 'node:fs';
import { join } from 'node:path';
import { startProgram, releaseProgramPath } from './harness.mjs';

test('the page comes from the asset table and the channel answers every call', async (t) => {
  const program = await startProgram(t);
  const { driver } = program;
  assert.equal(await driver.getCurrentUrl(), 'kiosk://localhost/index.html');

  const page = await program.run(`const done = arguments[0];
    const script = document.querySelector('script[type=module]');
    Promise.all([fetch(script.src), fetch('/favicon.ico'), fetch('/index.html')]).then(async ([js, icon, html]) =>
      done({ src: script.src, root: !!document.getElementById('root'), jsType: js.headers.get('content-type'),
             policy: js.headers.get('content-security-policy'), icon: await icon.text(), html: await html.text() }));`);
  assert.match(page.src, /^kiosk:\/\/localhost\/assets\/.+\.js$/);
  assert.ok(page.root);
  assert.equal(page.jsType, 'text/javascript; charset=utf-8');
  assert.match(page.policy, /default-src 'self'/);
  assert.match(page.policy, /frame-src 'none'/);
  assert.equal(page.icon, page.html, 'a path missing from the table answers the document');

  writeFileSync(join(program.sandbox.dirs.images, 'a.png'), Buffer.from([0x89, 0x50, 0x4e, 0x47]));
  assert.deepEqual(await program.call('get_carrousel', { images: [] }), { ok: true, value: [] });
  assert.deepEqual(await program.call('get_carrousel', { images: ['a.png', 'gone.png', 'a.png'] }), {
    ok: true,
    value: ['iVBORw==', '', 'iVBORw=='],
  });
  assert.deepEqual(await program.call('get_image'), { ok: false, value: 'command get_image not found' });
  assert.deepEqual(await program.call('get_logo'), {
    ok: false,
    value: 'invalid args `logo` for command `get_logo`: command get_logo missing required key logo',
  });
  assert.deepEqual(await program.call('delete_carrousel', { image: 'a.png', extra: 1 }), { ok: true, value: null });
  assert.equal(existsSync(join(program.sandbox.dirs.images, 'a.png')), false);
  assert.deepEqual(await program.call('get_logo', { logo: 'a.png' }), {
    ok: false,
    value: 'Error reading image : No such file or directory (os error 2)',
  });
  const missing = '[ERROR] Error reading image : No such file or directory (os error 2)';
  const lines = await program.errorLinesWhen((seen) => seen.includes(missing));
  assert.ok(lines.includes(missing), lines.join('\n'));
  assert.ok(lines.some((line) => line.endsWith('/kioskadmin/images/gone.png')), lines.join('\n'));
});

test('calls made back to back are answered in order, and bad messages harm nothing', async (t) => {
  const program = await startProgram(t);
  const outcome = await program.run(`const done = arguments[0];
    const seen = { order: [], errors: [], warnings: [] };
    const error = console.error, warn = console.warn;
    console.error = (...a) => { seen.errors.push(a.join(' ')); error(...a); };
    console.warn = (...a) => { seen.warnings.push(a.join(' ')); warn(...a); };
    const handler = window.webkit.messageHandlers.kioskadmin;
    for (const junk of ['not json', '[1]', '{"cmd":"get_logo"}', 'x'.repeat(5e6)]) handler.postMessage(junk);
    window.__kioskadmin_invoke({ cmd: 'get_logo', callback: 424242, error: 434343, logo: 'x' });
    let pending = 3;
    const settle = (name) => (value) => { seen.order.push([name, value]); if (--pending === 0) setTimeout(() => done(seen), 300); };
    window._1 = settle('first'); window._2 = settle('first failed');
    window._3 = settle('second'); window._4 = settle('second failed');
    window._5 = settle('third'); window._6 = settle('third failed');
    window.__kioskadmin_invoke({ cmd: 'get_carrousel', callback: 1, error: 2, images: [] });
    window.__kioskadmin_invoke({ cmd: 'nope', callback: 3, error: 4 });
    window.__kioskadmin_invoke({ cmd: 'get_carrousel', callback: 5, error: 6, images: null });`);
  assert.deepEqual(outcome.order.map(([name]) => name), ['first', 'second failed', 'third failed']);
  assert.match(outcome.order[2][1], /^invalid args `images` for command `get_carrousel`: /);
  // The page may log its own troubles (no configuration service here); count only ours.
  const readingErrors = outcome.errors.filter((text) => /parse error|^command call: /.test(text));
  assert.equal(readingErrors.length, 4, outcome.errors.join('\n'));
  assert.equal(outcome.warnings.length, 1, 'an answer for a function that is gone is dropped with a warning');
});

test('a large answer is fetched once, equal to the inline form, and keeps the order of answers', async (t) => {
  const program = await startProgram(t);
  // Above the size answered inline: three pictures of 100 KB.
  const pictures = [0, 1, 2].map((n) => Buffer.alloc(100_000, n * 77 + 1));
  pictures.forEach((bytes, n) => writeFileSync(join(program.sandbox.dirs.images, `big${n}.jpg`), bytes));
  const outcome = await program.run(`const done = arguments[0];
    const seen = [];
    let token;
    const handler = window.webkit.messageHandlers.kioskadmin;
    window._11 = (value) => seen.push(['large', value]);
    window._13 = (value) => seen.push(['small', value]);
    window._15 = (value) => seen.push(['logo', value.length]);
    window.__kioskadmin_invoke({ cmd: 'get_carrousel', callback: 11, error: 12, images: ['big0.jpg', 'gone.jpg', 'big1.jpg', 'big2.jpg'] });
    window.__kioskadmin_invoke({ cmd: 'get_carrousel', callback: 13, error: 14, images: [] });
    window.__kioskadmin_invoke({ cmd: 'get_logo', callback: 15, error: 16, logo: 'big0.jpg' });
    // The reply itself names the answer; once fetched it is gone.
    handler.postMessage(JSON.stringify({ cmd: 'get_logo', callback: 17, error: 18, logo: 'big1.jpg' })).then(async (reply) => {
      token = reply.slice(reply.indexOf('@') + 1);
      const path = '/__kioskadmin/answer/' + token;
      const first = await fetch(path).then((r) => r.json());
      const again = await fetch(path).then((r) => r.status, (error) => 'failed');
      setTimeout(() => done({ seen, reply: reply.slice(0, 3), first: first.length, again }), 300);
    });`);
  const base64 = pictures.map((bytes) => bytes.toString('base64'));
  assert.deepEqual(outcome.seen, [
    ['large', [base64[0], '', base64[1], base64[2]]],
    ['small', []],
    ['logo', base64[0].length],
  ]);
  assert.equal(outcome.reply, '17@');
  assert.equal(outcome.first, base64[1].length);
  assert.notEqual(outcome.again, 200, 'an answer is served once');
});

test('the page cannot leave its origin or open windows', async (t) => {
  const program = await startProgram(t);
  const opened = await program.run(`const done = arguments[0];
    const w = window.open('kiosk://localhost/index.html');
    location.href = 'http://127.0.0.1:9/elsewhere';
    setTimeout(() => done(w === null), 500);`);
  assert.equal(opened, true);
  assert.equal(await program.driver.getCurrentUrl(), 'kiosk://localhost/index.html');
});

test('quit ends the program at once with status 0 and never answers', async (t) => {
  const program = await startProgram(t);
  program
    .run(`const done = arguments[0];
      window._9 = () => done('answered'); window._10 = () => done('failed');
      window.__kioskadmin_invoke({ cmd: 'quit', callback: 9, error: 10 });`)
    .catch(() => {});
  assert.equal(await program.exitStatus(), 0);
});

test('without a display the program exits with 101 and says why', async () => {
  const env = { ...process.env };
  delete env.DISPLAY;
  delete env.WAYLAND_DISPLAY;
  const child = spawn(releaseProgramPath, [], { env, stdio: ['ignore', 'ignore', 'pipe'] });
  let stderr = '';
  child.stderr.on('data', (chunk) => (stderr += chunk));
  const status = await new Promise((resolve) => child.on('exit', resolve));
  assert.equal(status, 101);
  assert.match(stderr, /^error while running the kioskadmin application: .+/);
});
