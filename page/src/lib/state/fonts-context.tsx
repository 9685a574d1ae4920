// Shared page state: the kiosk's two fonts.

import { createStateContext, type StateSlice } from './create-state-context';

export const FONTS_VALUES = ['policePrincipale', 'policeSecondaire'] as const;

export type FontsValue = StateSlice<(typeof FONTS_VALUES)[number]>;

export const [FontsContext, FontsProvider, useFonts] = createStateContext<FontsValue>('Fonts');
