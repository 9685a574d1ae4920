// Shared page state: the kiosk's two colours.

import { createStateContext, type StateSlice } from './create-state-context';

export const COLOURS_VALUES = ['couleurPrincipale', 'couleurSecondaire'] as const;

export type ColoursValue = StateSlice<(typeof COLOURS_VALUES)[number]>;

export const [ColoursContext, ColoursProvider, useColours] = createStateContext<ColoursValue>('Colours');
