import { afterEach, beforeEach, expect, test, vi } from 'vitest';
import type { TouchKeyboard } from './touch-keyboard';
import { watchTouchFocus, type KeyboardModule } from './watch-touch';

// A keyboard that notes what it was asked.
function fakeKeyboard() {
  let openFor: Element | null = null;
  const keyboard: TouchKeyboard = {
    open: (field) => void (openFor = field),
    close: () => void (openFor = null),
    isOpen: () => openFor !== null,
    contains: () => false,
  };
  return { keyboard, openFor: () => openFor };
}

let stop = () => {};
let fake: ReturnType<typeof fakeKeyboard>;
let load: ReturnType<typeof vi.fn<() => Promise<KeyboardModule>>>;
let input: HTMLInputElement;
let button: HTMLButtonElement;

beforeEach(() => {
  document.body.innerHTML = '<input type="password" /><input type="checkbox" /><button>OK</button>';
  input = document.querySelector('input')!;
  button = document.querySelector('button')!;
  fake = fakeKeyboard();
  load = vi.fn<() => Promise<KeyboardModule>>(async () => ({ createTouchKeyboard: () => fake.keyboard }));
  stop = watchTouchFocus(load).stop;
});
afterEach(() => stop());

// A press as the engine reports it: the pointer down on the element, then its focus.
async function pressOn(element: HTMLElement, pointerType: string) {
  element.dispatchEvent(new PointerEvent('pointerdown', { bubbles: true, pointerType }));
  element.focus();
  await vi.waitFor(() => expect(load).toHaveBeenCalled());
  await new Promise((resolve) => setTimeout(resolve, 10));
}

test('a touch on a text field opens the keyboard for it', async () => {
  await pressOn(input, 'touch');
  expect(fake.openFor()).toBe(input);
});

test.each(['mouse', 'pen'])('a %s press on a text field neither loads nor opens it', async (pointerType) => {
  input.dispatchEvent(new PointerEvent('pointerdown', { bubbles: true, pointerType }));
  input.focus();
  await new Promise((resolve) => setTimeout(resolve, 10));
  expect(load).not.toHaveBeenCalled();
  expect(fake.openFor()).toBeNull();
});

test('a touch on what is not a text field opens nothing', async () => {
  const checkbox = document.querySelectorAll('input')[1];
  checkbox.dispatchEvent(new PointerEvent('pointerdown', { bubbles: true, pointerType: 'touch' }));
  checkbox.focus();
  await new Promise((resolve) => setTimeout(resolve, 10));
  expect(fake.openFor()).toBeNull();
});

test('a physical key, a mouse press on a field or the focus leaving the fields closes it', async () => {
  await pressOn(input, 'touch');
  window.dispatchEvent(new KeyboardEvent('keydown', { key: 'a' }));
  expect(fake.openFor()).toBeNull();

  await pressOn(input, 'touch');
  expect(fake.openFor()).toBe(input);
  input.dispatchEvent(new PointerEvent('pointerdown', { bubbles: true, pointerType: 'mouse' }));
  expect(fake.openFor()).toBeNull();

  await pressOn(input, 'touch');
  expect(fake.openFor()).toBe(input);
  button.focus();
  await vi.waitFor(() => expect(fake.openFor()).toBeNull());
});

test('a field focused later by the program does not open it', async () => {
  await pressOn(input, 'touch');
  window.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape' }));
  button.focus();
  input.focus();
  await new Promise((resolve) => setTimeout(resolve, 10));
  expect(fake.openFor()).toBeNull();
});

test('what waits for the keyboard a touch is opening goes on once it is open', async () => {
  stop();
  let arrive: (module: KeyboardModule) => void = () => {};
  const watch = watchTouchFocus(() => new Promise((resolve) => (arrive = resolve)));
  stop = watch.stop;
  expect(watch.showing()).toBeUndefined();

  input.dispatchEvent(new PointerEvent('pointerdown', { bubbles: true, pointerType: 'touch' }));
  input.focus();
  let openWhenSettled: Element | null | undefined;
  void watch.showing()?.then(() => (openWhenSettled = fake.openFor()));
  await new Promise((resolve) => setTimeout(resolve, 30));
  expect(openWhenSettled).toBeUndefined();
  arrive({ createTouchKeyboard: () => fake.keyboard });
  await vi.waitFor(() => expect(openWhenSettled).toBe(input));
});
