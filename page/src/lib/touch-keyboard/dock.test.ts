import { expect, test } from 'vitest';
import { DOCK_MARGIN, dockSide } from './dock';

const WINDOW = 1920;
const KEYBOARD = 560;

test.each([
  ['a field high on the screen: bottom', { top: 900, bottom: 950 }, 'bottom'],
  ['a field just clear of the keyboard: bottom', { top: 1300, bottom: WINDOW - KEYBOARD - DOCK_MARGIN }, 'bottom'],
  ['a field the keyboard would touch: top', { top: 1300, bottom: WINDOW - KEYBOARD - DOCK_MARGIN + 1 }, 'top'],
  ['a field at the bottom: top', { top: 1800, bottom: 1850 }, 'top'],
  ['a field taller than both spaces, mostly low: top', { top: 300, bottom: 1900 }, 'top'],
  ['a field taller than both spaces, mostly high: bottom', { top: 20, bottom: 1500 }, 'bottom'],
] as const)('%s', (_case, field, side) => {
  expect(dockSide(field, KEYBOARD, WINDOW)).toBe(side);
});
