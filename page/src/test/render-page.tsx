// Renders the whole page as React draws it (the prompt included, with its behaviour bound), for
// tests that follow a user through it, and takes such a user past the password prompt.

import { render, screen } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import '../lib/i18n';
import { AppRoot } from '../app/app-root';
import { ConfigurationProvider } from '../app/providers/configuration-provider';
import { fakeHost, fakeService, json, recordRead, type ServiceRoutes } from './fakes';

type User = ReturnType<typeof userEvent.setup>;
type Handlers = Parameters<typeof fakeHost>[0];

export function renderPage() {
  const user = userEvent.setup();
  const view = render(
    <ConfigurationProvider>
      <AppRoot />
    </ConfigurationProvider>,
  );
  return { user, ...view };
}

/** Once the page has read its record: types a password into the prompt and presses OK. */
export async function logIn(user: User, host: ReturnType<typeof fakeHost>) {
  await recordRead(host);
  await user.type(await screen.findByLabelText('Veuillez rentrer votre mot de passe.'), 'pw');
  await user.click(screen.getByRole('button', { name: 'OK' }));
}

/**
 * The page on `record`, past the password prompt, on the screen the record chooses (main or
 * secondary kiosk). The service accepts the password and answers saves with `save` (200 by
 * default); the host answers the image reads with nothing, and `host` besides.
 */
export async function openLoggedIn(record: Record<string, unknown>, { host: handlers = {}, save }: { host?: Handlers; save?: ServiceRoutes['save'] } = {}) {
  const service = fakeService({ load: () => json(record), check: () => new Response('', { status: 200 }), save: save ?? (() => json({})) });
  const host = fakeHost({ get_carrousel: () => [], get_logo: () => '', ...handlers });
  const view = renderPage();
  await logIn(view.user, host);
  await screen.findByRole('button', { name: 'Sauvegarder et quitter' });
  return { ...view, service, host };
}
