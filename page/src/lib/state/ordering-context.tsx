// Shared page state: order kinds, customer questions, payment ways and delays.

import { createContext, type ReactNode } from 'react';
import { useRequiredContext, type Setter } from './required-context';

export interface OrderingValue {
  saisieNom: boolean | undefined;
  setSaisieNom: Setter<boolean | undefined>;
  saisieMail: boolean | undefined;
  setSaisieMail: Setter<boolean | undefined>;
  surplace: boolean | undefined;
  setSurplace: Setter<boolean | undefined>;
  emporter: boolean | undefined;
  setEmporter: Setter<boolean | undefined>;
  serviceATable: boolean | undefined;
  setServiceATable: Setter<boolean | undefined>;
  nomSupport: string | undefined;
  setNomSupport: Setter<string | undefined>;
  paiementBorne: boolean | undefined;
  setPaiementBorne: Setter<boolean | undefined>;
  paiementCaisse: boolean | undefined;
  setPaiementCaisse: Setter<boolean | undefined>;
  delai: number | undefined;
  setDelai: Setter<number | undefined>;
  delaiPopUp: number | undefined;
  setDelaiPopUp: Setter<number | undefined>;
}

export const OrderingContext = createContext<OrderingValue | null>(null);
OrderingContext.displayName = 'OrderingProvider';

export function OrderingProvider({ value, children }: { value: OrderingValue; children: ReactNode }) {
  return <OrderingContext.Provider value={value}>{children}</OrderingContext.Provider>;
}

export function useOrdering(): OrderingValue {
  return useRequiredContext(OrderingContext, 'useOrdering');
}
