// The whole page: the providers around the screen chooser. Rendered in the web view, and once at
// build time to write the first screen's markup into the document.

import { StrictMode } from 'react';
import { AppRoot } from './app-root';
import { ConfigurationProvider } from './providers/configuration-provider';

export function App() {
  return (
    <StrictMode>
      <ConfigurationProvider>
        <AppRoot />
      </ConfigurationProvider>
    </StrictMode>
  );
}
