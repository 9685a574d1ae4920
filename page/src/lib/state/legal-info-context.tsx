// Shared page state: the restaurant's legal numbers.

import { createStateContext, type StateSlice } from './create-state-context';

export const LEGAL_INFO_VALUES = ['siret', 'naf', 'numTva'] as const;

export type LegalInfoValue = StateSlice<(typeof LEGAL_INFO_VALUES)[number]>;

export const [LegalInfoContext, LegalInfoProvider, useLegalInfo] = createStateContext<LegalInfoValue>('LegalInfo');
