// Renders the whole page as main.tsx does, for tests that follow a user through it.

import { render } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import '../lib/i18n';
import { AppRoot } from '../app/app-root';
import { ConfigurationProvider } from '../app/providers/configuration-provider';

export function renderPage() {
  const user = userEvent.setup();
  const view = render(
    <ConfigurationProvider>
      <AppRoot />
    </ConfigurationProvider>,
  );
  return { user, ...view };
}
