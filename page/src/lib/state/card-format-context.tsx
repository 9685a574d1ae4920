// Shared page state: the shape and options of the product cards.

import { createStateContext, type StateSlice } from './create-state-context';

export const CARD_FORMAT_VALUES = [
  'formatCarte',
  'styleCarte',
  'infoArticle',
  'suggestions',
  'rubalises',
] as const;

export type CardFormatValue = StateSlice<(typeof CARD_FORMAT_VALUES)[number]>;

export const [CardFormatContext, CardFormatProvider, useCardFormat] = createStateContext<CardFormatValue>('CardFormat');
