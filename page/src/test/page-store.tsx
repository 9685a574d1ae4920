// A page store of the test's own, without the configuration service, for a component alone.

import { render } from '@testing-library/react';
import type { ReactNode } from 'react';
import { createPageStore, type PageState } from '../lib/page-store';
import { PageStoreProvider } from '../lib/state/page-store-context';

const nothing = () => {};
const noActions = () => ({ save: nothing, closeSave: nothing, saveAgain: nothing, startTerminalTest: nothing, closeTerminalTest: nothing });

/** Renders `ui` over a fresh page store holding `state` (values, or setters the test watches). */
export function renderWithStore(ui: ReactNode, state: Partial<PageState> = {}) {
  const store = createPageStore(noActions);
  store.setState(state);
  return { store, ...render(<PageStoreProvider value={store}>{ui}</PageStoreProvider>) };
}
