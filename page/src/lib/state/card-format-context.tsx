// Shared page state: shape and options of the product cards.

import { createContext, type ReactNode } from 'react';
import { useRequiredContext, type Setter } from './required-context';

export interface CardFormatValue {
  formatCarte: string | undefined;
  setFormatCarte: Setter<string | undefined>;
  styleCarte: string | undefined;
  setStyleCarte: Setter<string | undefined>;
  infoArticle: boolean | undefined;
  setInfoArticle: Setter<boolean | undefined>;
  suggestions: boolean | undefined;
  setSuggestions: Setter<boolean | undefined>;
  rubalises: boolean | undefined;
  setRubalises: Setter<boolean | undefined>;
}

export const CardFormatContext = createContext<CardFormatValue | null>(null);
CardFormatContext.displayName = 'CardFormatProvider';

export function CardFormatProvider({ value, children }: { value: CardFormatValue; children: ReactNode }) {
  return <CardFormatContext.Provider value={value}>{children}</CardFormatContext.Provider>;
}

export function useCardFormat(): CardFormatValue {
  return useRequiredContext(CardFormatContext, 'useCardFormat');
}
