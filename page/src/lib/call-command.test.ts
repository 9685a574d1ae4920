import { afterEach, describe, expect, it, vi } from 'vitest';
import { callCommand } from './call-command';

type Message = { cmd: string; callback: number; error: number; [arg: string]: unknown };

function capture() {
  const messages: Message[] = [];
  window.__kioskadmin_invoke = (message) => void messages.push(message as Message);
  return messages;
}

const callbacks = () => Object.keys(window).filter((name) => /^_\d+$/.test(name));

afterEach(() => {
  delete window.__kioskadmin_invoke;
});

describe('callCommand', () => {
  it('posts the name, two fresh callback numbers and the arguments at the top level', () => {
    const messages = capture();
    void callCommand('test_tpe', { urlNepting: 'u', merchantCode: 'm', ipTpe: 'i' });
    expect(messages).toHaveLength(1);
    const { cmd, callback, error, ...args } = messages[0];
    expect(cmd).toBe('test_tpe');
    expect(args).toEqual({ urlNepting: 'u', merchantCode: 'm', ipTpe: 'i' });
    expect(callback).not.toBe(error);
    for (const id of [callback, error]) {
      expect(Number.isInteger(id) && id >= 0 && id <= 0xffffffff).toBe(true);
      expect(typeof window[`_${id}`]).toBe('function');
    }
  });

  it('resolves with the result as it is and removes both functions', async () => {
    const messages = capture();
    const before = callbacks().length;
    const call = callCommand('get_carrousel', { images: [] });
    window[`_${messages[0].callback}`]!(['AAA=']);
    await expect(call).resolves.toEqual(['AAA=']);
    expect(callbacks()).toHaveLength(before);
  });

  it('rejects with the error value as it is and removes both functions', async () => {
    const messages = capture();
    const call = callCommand('get_logo', { logo: undefined });
    window[`_${messages[0].error}`]!('invalid args `logo` for command `get_logo`: command get_logo missing required key logo');
    await expect(call).rejects.toBe('invalid args `logo` for command `get_logo`: command get_logo missing required key logo');
    expect(window[`_${messages[0].callback}`]).toBeUndefined();
    expect(window[`_${messages[0].error}`]).toBeUndefined();
  });

  it('rejects an answer of the wrong shape, naming it, and takes any answer the page does not use', async () => {
    const messages = capture();
    const cases: [() => Promise<unknown>, unknown, boolean][] = [
      [() => callCommand('get_carrousel', { images: [] }), 'not a list', false],
      [() => callCommand('get_carrousel', { images: [] }), ['QQ==', 1], false],
      [() => callCommand('get_carrousel', { images: [] }), [], true],
      [() => callCommand('get_logo', { logo: 'a.png' }), 42, false],
      [() => callCommand('select_and_save_image'), null, false],
      [() => callCommand('test_tpe', { urlNepting: 'u', merchantCode: 'm', ipTpe: 'i' }), { label: 'R' }, false],
      [() => callCommand('test_tpe', { urlNepting: 'u', merchantCode: 'm', ipTpe: 'i' }), '', true],
      [() => callCommand('delete_carrousel', { image: 'a.png' }), null, true],
      [() => callCommand('test_ticket', { data: [] }), null, true],
    ];
    for (const [index, [call, answer, accepted]] of cases.entries()) {
      const outcome = call();
      window[`_${messages[index].callback}`]!(answer);
      if (accepted) await expect(outcome, JSON.stringify(answer)).resolves.toEqual(answer);
      else await expect(outcome, JSON.stringify(answer)).rejects.toBe(`unexpected answer ${JSON.stringify(answer)}`);
    }
  });

  it('keeps two calls made back to back apart', async () => {
    const messages = capture();
    const first = callCommand('get_logo', { logo: 'a.png' });
    const second = callCommand('get_logo', { logo: 'b.png' });
    window[`_${messages[1].callback}`]!('B');
    window[`_${messages[0].callback}`]!('A');
    await expect(first).resolves.toBe('A');
    await expect(second).resolves.toBe('B');
  });

  it("takes each command's arguments by their native names only (checked by the build's type check)", () => {
    const messages = capture();
    const images = ['a.png'];
    void callCommand('get_carrousel', { images });
    void callCommand('select_and_save_image');
    // @ts-expect-error misspelt argument
    void callCommand('get_carrousel', { image: images });
    // @ts-expect-error an argument of another command
    void callCommand('test_tpe', { urlNepting: 'u', codeMarchandNepting: 'm', ipTpe: 'i' });
    // @ts-expect-error a missing argument
    void callCommand('delete_carrousel');
    // @ts-expect-error a list where a text goes
    void callCommand('get_logo', { logo: images });
    // @ts-expect-error no such command
    void callCommand('get_logos', { logo: 'a.png' });
    expect(messages.map((m) => m.cmd)).toEqual(['get_carrousel', 'select_and_save_image', 'get_carrousel', 'test_tpe', 'delete_carrousel', 'get_logo', 'get_logos']);
  });

  it('gives every outstanding call numbers of its own, drawn from the cryptographic source', () => {
    const messages = capture();
    // Each draw repeats half of the one before: numbers still in use must be passed over.
    let next = 1;
    const draw = vi.spyOn(crypto, 'getRandomValues').mockImplementation((array) => {
      const numbers = new Uint32Array(array.buffer, array.byteOffset, array.byteLength / 4);
      next -= numbers.length / 2;
      for (let i = 0; i < numbers.length; ++i) numbers[i] = next++;
      return array;
    });
    const before = callbacks().length;
    for (let i = 0; i < 150; ++i) void callCommand('get_logo', { logo: `${i}.png` });
    const ids = messages.flatMap((m) => [m.callback, m.error]);
    expect(new Set(ids).size).toBe(300);
    expect(callbacks()).toHaveLength(before + 300);
    expect(draw).toHaveBeenCalled();
    expect(draw.mock.calls.length).toBeLessThan(ids.length);
  });

  it('rejects at once when the host entry point is missing', async () => {
    const before = callbacks().length;
    await expect(callCommand('quit')).rejects.toBe('command entry point missing');
    expect(callbacks()).toHaveLength(before);
  });
});
