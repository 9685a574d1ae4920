// The kiosk's stored colours, read for the picker and for the mock-up. A stored colour is a CSS
// hexadecimal colour of 3, 4, 6 or 8 digits, "#" optional; the stored text itself never changes
// here (only a movement of the picker stores a new one).

const HEX_COLOUR = /^#?([0-9a-f]{3,4}|[0-9a-f]{6}|[0-9a-f]{8})$/i;

export const FALLBACK_COLOUR = '#000000';

/**
 * The colour for the picker, as "#" and six lower-case digits. The picker has no transparency, so
 * an alpha digit pair is dropped; anything else shows black.
 */
export function readColour(stored: unknown): string {
  if (typeof stored !== 'string') return FALLBACK_COLOUR;
  const digits = HEX_COLOUR.exec(stored.trim())?.[1].toLowerCase();
  if (!digits) return FALLBACK_COLOUR;
  const rgb = digits.length <= 4 ? [...digits.slice(0, 3)].map((digit) => digit + digit).join('') : digits.slice(0, 6);
  return `#${rgb}`;
}

/**
 * The colour as the mock-up draws it: hexadecimal digits without "#" get it, any other text goes
 * to the style sheet as it stands; a missing or empty colour is none (the element keeps the
 * page's own look).
 */
export function drawnColour(stored: unknown): string | undefined {
  if (typeof stored !== 'string' || stored.trim() === '') return undefined;
  const digits = HEX_COLOUR.exec(stored.trim())?.[1];
  return digits ? `#${digits}` : stored;
}
