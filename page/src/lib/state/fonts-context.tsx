// Shared page state: the kiosk's two fonts.

import { createContext, type ReactNode } from 'react';
import { useRequiredContext, type Setter } from './required-context';

export interface FontsValue {
  policePrincipale: string | undefined;
  setPolicePrincipale: Setter<string | undefined>;
  policeSecondaire: string | undefined;
  setPoliceSecondaire: Setter<string | undefined>;
}

export const FontsContext = createContext<FontsValue | null>(null);
FontsContext.displayName = 'FontsProvider';

export function FontsProvider({ value, children }: { value: FontsValue; children: ReactNode }) {
  return <FontsContext.Provider value={value}>{children}</FontsContext.Provider>;
}

export function useFonts(): FontsValue {
  return useRequiredContext(FontsContext, 'useFonts');
}
