// Shared page state: order kinds, customer questions, payment ways and delays.

import { createStateContext, type StateSlice } from './create-state-context';

export const ORDERING_VALUES = [
  'saisieNom',
  'saisieMail',
  'surplace',
  'emporter',
  'serviceATable',
  'nomSupport',
  'paiementBorne',
  'paiementCaisse',
  'delai',
  'delaiPopUp',
] as const;

export type OrderingValue = StateSlice<(typeof ORDERING_VALUES)[number]>;

export const [OrderingContext, OrderingProvider, useOrdering] = createStateContext<OrderingValue>('Ordering');
