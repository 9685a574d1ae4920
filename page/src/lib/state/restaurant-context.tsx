// Shared page state: who the restaurant is.

import { createStateContext, type StateSlice } from './create-state-context';

export const RESTAURANT_VALUES = ['nomRestaurant', 'adresseRestaurant', 'idRestaurant'] as const;

export type RestaurantValue = StateSlice<(typeof RESTAURANT_VALUES)[number]>;

export const [RestaurantContext, RestaurantProvider, useRestaurant] = createStateContext<RestaurantValue>('Restaurant');
