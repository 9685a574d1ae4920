// The whole page: the providers around the screen chooser. Rendered in the web view, and once at
// build time to write the first screen's markup into the document.

import { StrictMode } from 'react';
import { AppRoot } from './app-root';
import { AppProviders } from './providers/app-providers';

export function App() {
  return (
    <StrictMode>
      <AppProviders>
        <AppRoot />
      </AppProviders>
    </StrictMode>
  );
}
