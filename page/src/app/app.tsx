// The whole page: the error popup's boundary and the providers around the screen chooser.
// Rendered in the web view, and once at build time to write the first screen's markup into the
// document.

import { StrictMode } from 'react';
import { AppRoot } from './app-root';
import { PageErrorBoundary } from './page-error-boundary';
import { ConfigurationProvider } from './providers/configuration-provider';

export function App() {
  return (
    <StrictMode>
      <PageErrorBoundary>
        <ConfigurationProvider>
          <AppRoot />
        </ConfigurationProvider>
      </PageErrorBoundary>
    </StrictMode>
  );
}
