// What the on-screen keyboard types into: one-line text inputs (passwords included) and text areas
// that take typing now.

export type TextField = HTMLInputElement | HTMLTextAreaElement;

const TYPED_INPUTS = new Set(['text', 'password', 'search', 'email', 'url', 'tel']);

export function textFieldOf(target: EventTarget | null): TextField | null {
  if (target instanceof HTMLTextAreaElement) return target.disabled || target.readOnly ? null : target;
  if (target instanceof HTMLInputElement) return TYPED_INPUTS.has(target.type) && !target.disabled && !target.readOnly ? target : null;
  return null;
}
