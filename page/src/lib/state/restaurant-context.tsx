// Shared page state: who the restaurant is.

import { createContext, type ReactNode } from 'react';
import { useRequiredContext, type Setter } from './required-context';

export interface RestaurantValue {
  nomRestaurant: string | undefined;
  setNomRestaurant: Setter<string | undefined>;
  adresseRestaurant: string | undefined;
  setAdresseRestaurant: Setter<string | undefined>;
  idRestaurant: string | undefined;
  setIdRestaurant: Setter<string | undefined>;
}

export const RestaurantContext = createContext<RestaurantValue | null>(null);
RestaurantContext.displayName = 'RestaurantProvider';

export function RestaurantProvider({ value, children }: { value: RestaurantValue; children: ReactNode }) {
  return <RestaurantContext.Provider value={value}>{children}</RestaurantContext.Provider>;
}

export function useRestaurant(): RestaurantValue {
  return useRequiredContext(RestaurantContext, 'useRestaurant');
}
