// Creates the page's one store, starts its exchange with the configuration service and hands
// the store to everything below; components read it through `usePage` (lib/state).

import { useState, type ReactNode } from 'react';
import { saveActions, useConfigurationSync } from '../../lib/configuration-sync';
import { imageActions } from '../../lib/image-actions';
import { createPageStore } from '../../lib/page-store';
import { PageStoreProvider } from '../../lib/state/page-store-context';
import { terminalTestActions } from '../../lib/terminal-test';

export function ConfigurationProvider({ children }: { children: ReactNode }) {
  const [store] = useState(() => createPageStore((made) => ({ ...saveActions(made), ...terminalTestActions(made), ...imageActions(made) })));
  useConfigurationSync(store);
  return <PageStoreProvider value={store}>{children}</PageStoreProvider>;
}
