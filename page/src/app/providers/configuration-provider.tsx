// Hands the page's one store to everything below; components read it through `usePage` (lib/state).
// The page's start makes the store and asks for the record before React loads; without a store
// given (a test, a single screen drawn alone), the provider makes its own and asks for the record.

import { useEffect, useRef, useState, type ReactNode } from 'react';
import { loadConfiguration } from '../../lib/configuration-sync';
import { createPage } from '../../lib/create-page';
import type { PageStore } from '../../lib/page-store';
import { PageStoreProvider } from '../../lib/state/page-store-context';

export function ConfigurationProvider({ store: given, children }: { store?: PageStore; children: ReactNode }) {
  const [store] = useState(() => given ?? createPage());
  // Once, even if the effect is run twice.
  const loadStarted = useRef(given !== undefined);
  useEffect(() => {
    if (loadStarted.current) return;
    loadStarted.current = true;
    loadConfiguration(store);
  }, [store]);
  return <PageStoreProvider value={store}>{children}</PageStoreProvider>;
}
