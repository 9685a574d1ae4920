// Shared page state: the kiosk's name and role.

import { createContext, type ReactNode } from 'react';
import { useRequiredContext, type Setter } from './required-context';

export interface KioskIdentityValue {
  nomBorne: string | undefined;
  setNomBorne: Setter<string | undefined>;
  bornePrincipal: boolean | undefined;
  setBornePrincipal: Setter<boolean | undefined>;
}

export const KioskIdentityContext = createContext<KioskIdentityValue | null>(null);
KioskIdentityContext.displayName = 'KioskIdentityProvider';

export function KioskIdentityProvider({ value, children }: { value: KioskIdentityValue; children: ReactNode }) {
  return <KioskIdentityContext.Provider value={value}>{children}</KioskIdentityContext.Provider>;
}

export function useKioskIdentity(): KioskIdentityValue {
  return useRequiredContext(KioskIdentityContext, 'useKioskIdentity');
}
