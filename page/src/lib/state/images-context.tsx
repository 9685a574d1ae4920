// Shared page state: image names (saved) and their Base64 contents (shown only).

import { createStateContext, type StateSlice } from './create-state-context';

export const IMAGES_VALUES = [
  'logo',
  'logo64b',
  'carrousel',
  'carrousel64b',
  'bandeau',
  'bandeau64b',
] as const;

export type ImagesValue = StateSlice<(typeof IMAGES_VALUES)[number]>;

export const [ImagesContext, ImagesProvider, useImages] = createStateContext<ImagesValue>('Images');
