// Shared page state: access, payment link, kiosk texts and the save's progress.

import { createContext, type ReactNode } from 'react';
import { useRequiredContext, type Setter } from './required-context';
import type { SaveState } from '../save-answer';

export interface AppStateValue {
  firstConnection: boolean | undefined;
  setFirstConnection: Setter<boolean | undefined>;
  idBorne: string | undefined;
  setIdBorne: Setter<string | undefined>;
  urlNepting: string | undefined;
  setUrlNepting: Setter<string | undefined>;
  codeMarchandNepting: string | undefined;
  setCodeMarchandNepting: Setter<string | undefined>;
  ipTpe: string | undefined;
  setIpTpe: Setter<string | undefined>;
  /** The kiosk texts as delivered (normally `KioskTexts`, see kiosk-texts). */
  traduction: unknown;
  setTraduction: Setter<unknown>;
  loading: boolean;
  setLoading: Setter<boolean>;
  urlWsPrincipal: string | undefined;
  setUrlWsPrincipal: Setter<string | undefined>;
  validatePassword: boolean;
  setValidatePassword: Setter<boolean>;
  idConfig: string;
  stateSave: SaveState;
  error: string;
}

export const AppStateContext = createContext<AppStateValue | null>(null);
AppStateContext.displayName = 'AppStateProvider';

export function AppStateProvider({ value, children }: { value: AppStateValue; children: ReactNode }) {
  return <AppStateContext.Provider value={value}>{children}</AppStateContext.Provider>;
}

export function useAppState(): AppStateValue {
  return useRequiredContext(AppStateContext, 'useAppState');
}
