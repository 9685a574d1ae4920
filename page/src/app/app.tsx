// The whole page: the error popup's boundary and the providers around the screen chooser.
// Drawn in the web view once the password is accepted, and once at build time to write the first
// screen's markup into the document.

import { StrictMode } from 'react';
import type { PageStore } from '../lib/page-store';
import { AppRoot } from './app-root';
import { PageErrorBoundary } from './page-error-boundary';
import { ConfigurationProvider } from './providers/configuration-provider';

export function App({ store }: { store?: PageStore }) {
  return (
    <StrictMode>
      <PageErrorBoundary>
        <ConfigurationProvider store={store}>
          <AppRoot />
        </ConfigurationProvider>
      </PageErrorBoundary>
    </StrictMode>
  );
}
