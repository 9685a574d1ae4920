// A key of the on-screen keyboard acting on a text field as a typed key would: through the
// engine's editing commands, which replace the selection at the caret, fire `beforeinput` and
// `input` (so React's controlled fields see each change) and keep the field's undo history.
// Where the engine refuses them (no editing commands in the test DOM), the same change is made
// by hand: the value set past React's own setter, the caret placed, an `input` event sent.

import type { TextField } from './text-fields';

function nativeValueSetter(field: TextField): (value: string) => void {
  const prototype = field instanceof HTMLTextAreaElement ? HTMLTextAreaElement.prototype : HTMLInputElement.prototype;
  const setter = Object.getOwnPropertyDescriptor(prototype, 'value')?.set;
  if (!setter) throw new Error('the text field has no value setter');
  return (value) => setter.call(field, value);
}

function replaceSelection(field: TextField, text: string, inputType: string, from: number, to: number) {
  const value = field.value;
  nativeValueSetter(field)(value.slice(0, from) + text + value.slice(to));
  const caret = from + text.length;
  field.setSelectionRange(caret, caret);
  field.dispatchEvent(new InputEvent('input', { bubbles: true, inputType, data: text === '' ? null : text }));
}

// True when the engine made the edit itself.
const engineEdit = (command: 'insertText' | 'delete', text?: string) =>
  typeof document.execCommand === 'function' && document.execCommand(command, false, text);

function selection(field: TextField): [number, number] {
  const end = field.value.length;
  return [field.selectionStart ?? end, field.selectionEnd ?? end];
}

/** Types `text` over the field's selection, at its caret. */
export function insertText(field: TextField, text: string): void {
  if (engineEdit('insertText', text)) return;
  const [from, to] = selection(field);
  replaceSelection(field, text, 'insertText', from, to);
}

/** Erases the selection, or else the character before the caret (a whole one: "€" or an emoji). */
export function deleteBackward(field: TextField): void {
  if (engineEdit('delete')) return;
  const [from, to] = selection(field);
  if (from !== to) return replaceSelection(field, '', 'deleteContentBackward', from, to);
  if (from === 0) return;
  const before = field.value.slice(0, from);
  const last = Array.from(before).pop() ?? '';
  replaceSelection(field, '', 'deleteContentBackward', from - last.length, from);
}
