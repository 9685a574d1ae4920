// Shared page state: the restaurant's legal numbers.

import { createContext, type ReactNode } from 'react';
import { useRequiredContext, type Setter } from './required-context';

export interface LegalInfoValue {
  siret: string | undefined;
  setSiret: Setter<string | undefined>;
  naf: string | undefined;
  setNaf: Setter<string | undefined>;
  numTva: string | undefined;
  setNumTva: Setter<string | undefined>;
}

export const LegalInfoContext = createContext<LegalInfoValue | null>(null);
LegalInfoContext.displayName = 'LegalInfoProvider';

export function LegalInfoProvider({ value, children }: { value: LegalInfoValue; children: ReactNode }) {
  return <LegalInfoContext.Provider value={value}>{children}</LegalInfoContext.Provider>;
}

export function useLegalInfo(): LegalInfoValue {
  return useRequiredContext(LegalInfoContext, 'useLegalInfo');
}
