// The page's one store, handed down once by ConfigurationProvider, and its read: `usePage` names
// the values, setters and actions a component uses, and the component re-renders only when one
// of them changes (zustand's selector, compared member by member).

import { createContext, useContext } from 'react';
import { useStore } from 'zustand';
import { useShallow } from 'zustand/react/shallow';
import type { PageState, PageStore } from '../page-store';

const PageStoreContext = createContext<PageStore | null>(null);
PageStoreContext.displayName = 'PageStore';

export const PageStoreProvider = PageStoreContext.Provider;

/** The page's store; throws outside ConfigurationProvider, a wiring fault. */
export function usePageStore(): PageStore {
  const store = useContext(PageStoreContext);
  if (store === null) throw new Error('usePageStore must be used inside ConfigurationProvider');
  return store;
}

/** The named members of the page's state: `usePage('nomBorne', 'setNomBorne')`. */
export function usePage<K extends keyof PageState>(...names: K[]): Pick<PageState, K> {
  return useStore(
    usePageStore(),
    useShallow((state: PageState) => {
      const picked = {} as Pick<PageState, K>;
      for (const name of names) picked[name] = state[name];
      return picked;
    }),
  );
}
