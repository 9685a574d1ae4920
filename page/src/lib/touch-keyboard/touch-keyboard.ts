// The page's own on-screen keyboard (simple-keyboard with our French layout), for kiosks whose
// platform shows none over a full-screen window. Loaded at the first touch on a text field, in a
// file of its own. It types into the field through the engine's editing path, keeps the field's
// focus while its keys are pressed, and stands where the field is not. It never shows what is
// typed: no key preview, no echo, and for a password not even the pressed key's highlight.

import SimpleKeyboard from 'simple-keyboard';
import 'simple-keyboard/build/css/index.css';
import { t } from '../i18n/first-screen';
import { dockSide } from './dock';
import { BACKSPACE, HIDE, SHIFT, frenchLayout, keyLabels, typedText, type LayoutName } from './french-layout';
import { deleteBackward, insertText } from './insert-text';
import type { TextField } from './text-fields';
import './touch-keyboard.css';

export interface TouchKeyboard {
  /** Shows the keyboard for `field` (the focused field), or moves it to that field. */
  open(field: TextField): void;
  close(): void;
  isOpen(): boolean;
  contains(node: Node | null): boolean;
}

export function createTouchKeyboard(): TouchKeyboard {
  const host = document.createElement('div');
  host.className = 'touch-keyboard';
  host.setAttribute('role', 'group');
  host.setAttribute('aria-label', t('clavier.nom'));
  host.hidden = true;
  const keys = document.createElement('div');
  keys.className = 'touch-keyboard-keys';
  host.append(keys);
  document.body.append(host);

  // Pressing a key must leave the focus, caret and selection in the field: no press on the
  // keyboard does what a press does by default (focusing, selecting, scrolling).
  for (const type of ['pointerdown', 'mousedown', 'touchstart'] as const) host.addEventListener(type, (event) => event.preventDefault(), { passive: false });

  let field: TextField | null = null;
  let layoutName: LayoutName = 'default';
  let enter = false;

  const press = (button: string) => {
    if (!field) return;
    // Should anything have taken the focus, the field gets it back before it is typed in.
    if (document.activeElement !== field) field.focus();
    if (button === HIDE) return close();
    if (button === SHIFT) return setLayout(layoutName === 'shift' ? 'default' : 'shift');
    if (button === BACKSPACE) return deleteBackward(field);
    const text = typedText(button);
    if (text === null) return;
    insertText(field, text);
    // Shift holds for one character, as on a phone.
    if (layoutName === 'shift') setLayout('default');
  };

  const keyboard = new SimpleKeyboard(keys, {
    layout: frenchLayout({ enter }),
    layoutName,
    display: keyLabels(),
    theme: 'hg-theme-default touch-keyboard-theme',
    // The keyboard keeps no copy of what is typed (a password among it): its own buffer may
    // hold only the empty text, so every key leaves it empty.
    inputPattern: /^$/,
    preventMouseDownDefault: true,
    disableCaretPositioning: true,
    enableLayoutCandidates: false,
    onKeyPress: (button: string) => press(button),
  });

  // Each change of options draws the keys anew: only when the layout changes.
  function setLayout(name: LayoutName) {
    if (name === layoutName) return;
    layoutName = name;
    keyboard.setOptions({ layoutName: name });
    host.classList.toggle('touch-keyboard-shifted', name === 'shift');
  }

  const place = () => {
    if (!field || host.hidden) return;
    const side = dockSide(field.getBoundingClientRect(), host.offsetHeight, window.innerHeight);
    host.dataset.dock = side;
  };

  // A field taken out of the page (a popup closed, a screen replaced) takes the keyboard with it:
  // removed elements send no focus events.
  const watchField = new MutationObserver(() => {
    if (field && !field.isConnected) close();
  });

  function open(next: TextField) {
    const wantsEnter = next instanceof HTMLTextAreaElement;
    if (wantsEnter !== enter) {
      enter = wantsEnter;
      keyboard.setOptions({ layout: frenchLayout({ enter }) });
    }
    if (field !== next) setLayout('default');
    field = next;
    host.classList.toggle('touch-keyboard-secret', next instanceof HTMLInputElement && next.type === 'password');
    if (host.hidden) {
      host.hidden = false;
      watchField.observe(document.body, { childList: true, subtree: true });
      window.addEventListener('resize', place);
      // A list scrolled under the finger moves the field: the keyboard follows where it is not.
      window.addEventListener('scroll', place, true);
    }
    place();
  }

  function close() {
    if (host.hidden) return;
    host.hidden = true;
    field = null;
    watchField.disconnect();
    window.removeEventListener('resize', place);
    window.removeEventListener('scroll', place, true);
    setLayout('default');
  }

  return { open, close, isOpen: () => !host.hidden, contains: (node) => host.contains(node) };
}
