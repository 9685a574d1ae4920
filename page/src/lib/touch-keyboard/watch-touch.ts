// On a platform that shows no touch keyboard of its own over the full-screen window (the Linux
// host says so before the page's scripts run), the page shows its own. It opens when a touch
// focuses a text field, never for a mouse or a physical key; a physical key closes it, and so
// does the focus leaving the text fields. Its code is fetched at the first such touch.

import { textFieldOf, type TextField } from './text-fields';
import type { TouchKeyboard } from './touch-keyboard';

declare global {
  interface Window {
    /** Set by the host when the platform gives no touch keyboard. */
    __kioskadmin_no_touch_keyboard?: boolean;
  }
}

export type KeyboardModule = { createTouchKeyboard(): TouchKeyboard };

export const pageNeedsTouchKeyboard = () => window.__kioskadmin_no_touch_keyboard === true;

export interface TouchWatch {
  stop(): void;
  /** The keyboard a touch is opening, settled once it has been painted; none when none is. */
  showing(): Promise<void> | undefined;
}

// After the rendering of the next frame.
const nextFramePainted = () => new Promise<void>((resolve) => requestAnimationFrame(() => setTimeout(resolve, 0)));

/** Watches the page's touches and focus for the keyboard. */
export function watchTouchFocus(load: () => Promise<KeyboardModule>): TouchWatch {
  let keyboard: TouchKeyboard | undefined;
  let loading: Promise<TouchKeyboard> | undefined;
  // The field the last touch landed on, until it loses the focus.
  let touched: TextField | null = null;
  let opening: Promise<void> | undefined;

  const keyboardFor = () =>
    (loading ??= load()
      .then((module) => (keyboard = module.createTouchKeyboard()))
      .catch((failure: unknown) => {
        loading = undefined;
        throw failure;
      }));
  const openFor = (field: TextField) => {
    const opened = keyboardFor()
      .then(
        (shown) => {
          if (touched === field && document.activeElement === field) shown.open(field);
        },
        (failure: unknown) => console.error(failure),
      )
      .then(nextFramePainted)
      .finally(() => {
        if (opening === opened) opening = undefined;
      });
    opening = opened;
  };

  const onPointerDown = (event: PointerEvent) => {
    const target = event.target as Node | null;
    if (keyboard?.contains(target)) return;
    const field = textFieldOf(target);
    if (event.pointerType !== 'touch') {
      touched = null;
      if (field) keyboard?.close();
      return;
    }
    touched = field;
    // The field focused already (the keyboard put away) opens at once; otherwise at its focus.
    if (field) openFor(field);
  };
  const onFocusIn = (event: FocusEvent) => {
    const field = textFieldOf(event.target);
    if (field && field === touched) openFor(field);
  };
  const onFocusOut = (event: FocusEvent) => {
    if (event.target === touched) touched = null;
    // Where the focus went is known once it has moved.
    setTimeout(() => {
      if (!keyboard?.isOpen()) return;
      const field = textFieldOf(document.activeElement);
      if (field) keyboard.open(field);
      else keyboard.close();
    });
  };
  const onKeyDown = () => {
    touched = null;
    keyboard?.close();
  };

  window.addEventListener('pointerdown', onPointerDown, true);
  window.addEventListener('focusin', onFocusIn, true);
  window.addEventListener('focusout', onFocusOut, true);
  window.addEventListener('keydown', onKeyDown, true);
  return {
    stop: () => {
      window.removeEventListener('pointerdown', onPointerDown, true);
      window.removeEventListener('focusin', onFocusIn, true);
      window.removeEventListener('focusout', onFocusOut, true);
      window.removeEventListener('keydown', onKeyDown, true);
      keyboard?.close();
    },
    showing: () => opening,
  };
}
