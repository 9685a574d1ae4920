import { screen, waitFor, within } from '@testing-library/react';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { fakeHost, fakeService, fullRecord, json, networkDown } from '../test/fakes';
import { logIn, renderPage } from '../test/render-page';

const hostAnswers = {
  get_carrousel: (args: Record<string, unknown>) => (args.images as string[]).map((name) => `b64:${name}`),
  get_logo: () => 'b64:logo',
  test_tpe: () => 'PROFIL',
};

beforeEach(() => {
  vi.spyOn(console, 'error').mockImplementation(() => {});
  vi.spyOn(console, 'warn').mockImplementation(() => {});
});

describe('screen choice', () => {
  it('opens on the password prompt before the record has arrived', () => {
    fakeService({ load: () => new Promise<Response>(() => {}) });
    fakeHost();
    renderPage();
    expect(screen.getByRole('dialog', { name: 'Connexion' })).toBeInTheDocument();
    expect(screen.getByText('Veuillez rentrer votre mot de passe.')).toBeInTheDocument();
  });

  it('shows the first-connection wizard when the record says so', async () => {
    fakeService({ load: () => json(fullRecord({ firstConnection: true })) });
    fakeHost(hostAnswers);
    renderPage();
    expect(await screen.findByRole('dialog', { name: 'Première connexion' })).toBeInTheDocument();
    expect(screen.queryByRole('dialog', { name: 'Connexion' })).not.toBeInTheDocument();
  });

  it('shows the main screen of a main kiosk once the password is accepted', async () => {
    fakeService({ load: () => json(fullRecord()), check: () => new Response('', { status: 200 }) });
    const host = fakeHost(hostAnswers);
    const { user } = renderPage();
    await logIn(user, host);
    expect(await screen.findByRole('button', { name: 'Traduction' })).toBeInTheDocument();
    expect(screen.getByRole('button', { name: 'Sauvegarder et quitter' })).toBeInTheDocument();
    expect(screen.queryByLabelText(/Adresse du Webservice de la borne principale/)).not.toBeInTheDocument();
  });

  it('shows the secondary-kiosk screen when bornePrincipal is false or absent', async () => {
    for (const record of [fullRecord({ bornePrincipal: false }), fullRecord({ bornePrincipal: undefined }), fullRecord({ bornePrincipal: 'oui' })]) {
      fakeService({ load: () => json(record), check: () => new Response('', { status: 200 }) });
      const host = fakeHost(hostAnswers);
      const { user, unmount } = renderPage();
      await logIn(user, host);
      const field = await screen.findByLabelText(
        'Adresse du Webservice de la borne principale (Récupération programmation et mise en page borne)',
      );
      expect(screen.queryByRole('button', { name: 'Traduction' })).not.toBeInTheDocument();
      expect(screen.getByRole('button', { name: 'Sauvegarder et quitter' })).toBeInTheDocument();
      await user.type(field, ' http://x ');
      expect(field).toHaveValue(' http://x ');
      unmount();
    }
  });

  it('replaces the main screen with the texts editor and brings it back with the changes kept', async () => {
    fakeService({ load: () => json(fullRecord()), check: () => new Response('', { status: 200 }) });
    const host = fakeHost(hostAnswers);
    const { user } = renderPage();
    await logIn(user, host);
    await user.click(await screen.findByRole('button', { name: 'Traduction' }));
    expect(await screen.findByRole('region', { name: "Menu d'accueil" })).toBeInTheDocument();
    expect(screen.queryByRole('button', { name: 'Sauvegarder et quitter' })).not.toBeInTheDocument();
    await user.click(screen.getByRole('button', { name: 'Retour' }));
    expect(screen.getByRole('button', { name: 'Sauvegarder et quitter' })).toBeInTheDocument();
  });
});

describe('with the configuration service unusable', () => {
  const broken: { name: string; load: () => Response | Error }[] = [
    { name: 'stopped', load: networkDown },
    { name: 'answering 500', load: () => new Response('', { status: 500 }) },
    { name: 'answering HTML', load: () => new Response('<html></html>', { status: 200 }) },
    { name: 'answering a list', load: () => json([fullRecord()]) },
    { name: 'answering a record without _id', load: () => json(fullRecord({ _id: undefined, firstConnection: true })) },
  ];

  it('stays on the password prompt where OK sends nothing and Quitter quits', async () => {
    for (const { name, load } of broken) {
      const service = fakeService({ load, check: () => new Response('', { status: 200 }) });
      const host = fakeHost(hostAnswers);
      const { user, unmount } = renderPage();
      await waitFor(() => expect(console.error).toHaveBeenCalled());
      const prompt = screen.getByRole('dialog', { name: 'Connexion' });
      await user.type(within(prompt).getByLabelText('Veuillez rentrer votre mot de passe.'), 'pw');
      await user.click(within(prompt).getByRole('button', { name: 'OK' }));
      expect(service.sent('POST'), name).toHaveLength(0);
      expect(host.calls.map((c) => c.cmd), name).toEqual([]);
      expect(screen.getByText('Veuillez rentrer votre mot de passe.')).toBeInTheDocument();
      await user.click(within(prompt).getByRole('button', { name: 'Quitter' }));
      expect(host.calls.map((c) => c.cmd), name).toEqual(['quit']);
      unmount();
      vi.mocked(console.error).mockClear();
    }
  });
});
