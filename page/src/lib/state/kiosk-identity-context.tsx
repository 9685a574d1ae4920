// Shared page state: the kiosk's name and role.

import { createStateContext, type StateSlice } from './create-state-context';

export const KIOSK_IDENTITY_VALUES = ['nomBorne', 'bornePrincipal'] as const;

export type KioskIdentityValue = StateSlice<(typeof KIOSK_IDENTITY_VALUES)[number]>;

export const [KioskIdentityContext, KioskIdentityProvider, useKioskIdentity] = createStateContext<KioskIdentityValue>('KioskIdentity');
