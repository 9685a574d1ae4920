// Shared page state: access, payment link, kiosk texts and the save's progress.

import type { SaveState } from '../progress-states';
import { createStateContext, type StateSlice } from './create-state-context';

export const APP_STATE_VALUES = [
  'firstConnection',
  'idBorne',
  'urlNepting',
  'codeMarchandNepting',
  'ipTpe',
  'traduction',
  'loading',
  'urlWsPrincipal',
  'validatePassword',
] as const;

export type AppStateValue = StateSlice<(typeof APP_STATE_VALUES)[number]> & {
  idConfig: string;
  stateSave: SaveState;
  error: string;
};

export const [AppStateContext, AppStateProvider, useAppState] = createStateContext<AppStateValue>('AppState');
