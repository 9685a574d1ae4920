// A page store of the test's own, without the configuration service, for a component alone.

import { render } from '@testing-library/react';
import type { ReactNode } from 'react';
import { createPageStore, type PageState } from '../lib/page-store';
import { useStore } from 'zustand';
import { PageStoreProvider, usePageStore } from '../lib/state/page-store-context';

const nothing = () => {};
const nothingAsync = async () => {};
const noActions = () => ({
  save: nothing,
  closeSave: nothing,
  saveAgain: nothing,
  startTerminalTest: nothing,
  closeTerminalTest: nothing,
  addImage: nothingAsync,
  removeImage: nothingAsync,
  changeLogo: nothingAsync,
});

/** Renders `ui` over a fresh page store holding `state` (values, or setters the test watches). */
export function renderWithStore(ui: ReactNode, state: Partial<PageState> = {}) {
  const store = createPageStore(noActions);
  store.setState(state);
  return { store, ...render(<PageStoreProvider value={store}>{ui}</PageStoreProvider>) };
}

/** The whole page state, for a probe that hands it to the test (re-renders on every change). */
export function usePageState(): PageState {
  return useStore(usePageStore());
}
