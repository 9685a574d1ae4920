// Where the keyboard stands: at the bottom of the window, unless it would cover the field typed
// into; then at the top, where the field is not. A field too tall for either keeps the side
// that leaves more of it in sight.

export type DockSide = 'bottom' | 'top';

// Room kept between the keyboard and the field, for its label and caret.
export const DOCK_MARGIN = 16;

export function dockSide(field: { top: number; bottom: number }, keyboardHeight: number, windowHeight: number): DockSide {
  const bottomFree = field.bottom + DOCK_MARGIN <= windowHeight - keyboardHeight;
  if (bottomFree) return 'bottom';
  const topFree = field.top - DOCK_MARGIN >= keyboardHeight;
  if (topFree) return 'top';
  const shownAboveBottomDock = windowHeight - keyboardHeight - field.top;
  const shownBelowTopDock = field.bottom - keyboardHeight;
  return shownBelowTopDock > shownAboveBottomDock ? 'top' : 'bottom';
}
