// Shared page state: the kiosk's two colours.

import { createContext, type ReactNode } from 'react';
import { useRequiredContext, type Setter } from './required-context';

export interface ColoursValue {
  couleurPrincipale: string | undefined;
  setCouleurPrincipale: Setter<string | undefined>;
  couleurSecondaire: string | undefined;
  setCouleurSecondaire: Setter<string | undefined>;
}

export const ColoursContext = createContext<ColoursValue | null>(null);
ColoursContext.displayName = 'ColoursProvider';

export function ColoursProvider({ value, children }: { value: ColoursValue; children: ReactNode }) {
  return <ColoursContext.Provider value={value}>{children}</ColoursContext.Provider>;
}

export function useColours(): ColoursValue {
  return useRequiredContext(ColoursContext, 'useColours');
}
