// Reads a stored colour for the picker: CSS hexadecimal of 3, 4, 6 or 8 digits, "#" optional.
// The picker has no transparency, so an alpha digit pair is dropped; anything else shows black.

const HEX_COLOUR = /^#?([0-9a-f]{3,4}|[0-9a-f]{6}|[0-9a-f]{8})$/i;

export const FALLBACK_COLOUR = '#000000';

/** The colour as "#" and six lower-case digits. */
export function readColour(stored: unknown): string {
  if (typeof stored !== 'string') return FALLBACK_COLOUR;
  const digits = HEX_COLOUR.exec(stored.trim())?.[1].toLowerCase();
  if (!digits) return FALLBACK_COLOUR;
  const rgb = digits.length <= 4 ? [...digits.slice(0, 3)].map((digit) => digit + digit).join('') : digits.slice(0, 6);
  return `#${rgb}`;
}
