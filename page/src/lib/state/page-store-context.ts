// The page's one store, handed down once by ConfigurationProvider, and the read of it that every
// named hook makes: a view of the whole store that re-renders its component only for the values
// the component reads.

import { createContext, useContext, useMemo, useState, useSyncExternalStore } from 'react';
import type { PageState, PageStore } from '../page-store';
import { ReadTracker } from './read-tracker';

const PageStoreContext = createContext<PageStore | null>(null);
PageStoreContext.displayName = 'PageStore';

export const PageStoreProvider = PageStoreContext.Provider;

/** The page's values, setters and actions; `hook` names the caller in the wiring-fault error. */
export function usePageView(hook: string): PageState {
  const store = useContext(PageStoreContext);
  if (store === null) throw new Error(`${hook} must be used inside ConfigurationProvider`);
  const [tracker] = useState(() => new ReadTracker(store));
  const version = useSyncExternalStore(tracker.subscribe, tracker.getVersion, tracker.getVersion);
  // A new object when a value read has changed, so that hooks depending on it run again.
  // eslint-disable-next-line react-hooks/exhaustive-deps
  return useMemo(() => tracker.view(), [tracker, version]);
}
