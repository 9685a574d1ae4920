import { act, render, screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { deferred, fakeHost, fakeService, fullRecord, json, networkDown, recordRead } from '../../test/fakes';
import { logIn, openLoggedIn, renderPage } from '../../test/render-page';
import type { PageState } from '../../lib/page-store';
import { usePageState } from '../../test/page-store';
import { ConfigurationProvider } from './configuration-provider';

const accepted = () => new Response('', { status: 200 });

beforeEach(() => {
  vi.spyOn(console, 'error').mockImplementation(() => {});
  vi.spyOn(console, 'warn').mockImplementation(() => {});
});

describe('start-up load', () => {
  it('reads the record once, then asks for the three images it names', async () => {
    const service = fakeService({ load: () => json(fullRecord()) });
    const host = fakeHost({ get_carrousel: () => [], get_logo: () => '' });
    renderPage();
    await waitFor(() => expect(host.calls).toHaveLength(3));
    expect(service.requests.map((r) => `${r.method} ${r.path}`)).toEqual(['GET /configuration']);
    expect(host.calls).toEqual([
      { cmd: 'get_carrousel', args: { images: ['c1.png', 'c2.png'] } },
      { cmd: 'get_carrousel', args: { images: ['b1.png'] } },
      { cmd: 'get_logo', args: { logo: 'logo.png' } },
    ]);
  });

  it('logs failed or malformed image answers and carries on', async () => {
    fakeService({ load: () => json(fullRecord()) });
    fakeHost({
      get_carrousel: (args) => ((args.images as string[]).length === 2 ? Promise.reject('Error reading image : c1.png') : 'not a list'),
      get_logo: () => 42,
    });
    renderPage();
    await waitFor(() => expect(console.error).toHaveBeenCalledTimes(3));
    const logged = vi.mocked(console.error).mock.calls;
    expect(logged.every((args) => args[0] === 'Error processing image:')).toBe(true);
    expect(logged.map((args) => args[1])).toContain('Error reading image : c1.png');
    expect(screen.getByRole('dialog', { name: 'Connexion' })).toBeInTheDocument();
  });

  it('does not ask for images when the record cannot be read', async () => {
    fakeService({ load: networkDown });
    const host = fakeHost();
    renderPage();
    await waitFor(() => expect(console.error).toHaveBeenCalled());
    expect(host.calls).toEqual([]);
  });
});

describe('records of the wrong shape', () => {
  it('still opens and saves only what could be read', async () => {
    const record = Object.fromEntries(Object.keys(fullRecord()).map((key) => [key, key === '_id' ? 'cfg-1' : { broken: [1] }]));
    const rejected = () => Promise.reject('invalid args');
    const { user, service, host } = await openLoggedIn(record, { save: accepted, host: { get_carrousel: rejected, get_logo: rejected } });
    // bornePrincipal could not be read: the secondary-kiosk screen.
    await user.click(await screen.findByRole('button', { name: 'Sauvegarder et quitter' }));
    expect(screen.getByLabelText(/Adresse du Webservice de la borne principale/)).toHaveValue('');
    expect(JSON.parse(service.sent('PUT')[0].body!)).toEqual({ traduction: { broken: [1] } });
    expect(console.warn).toHaveBeenCalledWith('Configuration: values ignored:', expect.stringContaining('delai: not a number'));
    expect(host.called('get_carrousel').map((c) => c.args)).toEqual([{}, {}]);
  });
});

describe('save flow', () => {
  it('sends the whole record once, in the fixed key order, for a double click', async () => {
    const answer = deferred<Response>();
    const { user, service } = await openLoggedIn(fullRecord(), { save: () => answer.promise });
    const button = screen.getByRole('button', { name: 'Sauvegarder et quitter' });
    await user.dblClick(button);
    await user.click(button);
    expect(screen.getByRole('dialog', { name: 'Sauvegarde de la configuration' })).toBeInTheDocument();
    expect(screen.getByText('Veuillez patienter...')).toBeInTheDocument();
    expect(service.sent('PUT')).toHaveLength(1);
    const put = service.sent('PUT')[0];
    expect(put.url).toBe('http://127.0.0.1:8811/configuration/cfg-1');
    expect(put.headers).toEqual({ 'Content-Type': 'application/json' });
    const body = JSON.parse(put.body!);
    expect(Object.keys(body)).toHaveLength(37);
    expect(Object.keys(body).slice(0, 3)).toEqual(['idRestaurant', 'nomRestaurant', 'adresseRestaurant']);
    expect(Object.keys(body).slice(-3)).toEqual(['nomBorne', 'bornePrincipal', 'urlWsPrincipal']);
    await act(async () => answer.resolve(new Response('', { status: 200 })));
    expect(await screen.findByText("Configuration sauvegardée ! Voulez-vous quitter l'application ?")).toBeInTheDocument();
  });

  it('leaves out the keys the record lacked', async () => {
    const { delai: _d, urlWsPrincipal: _u, ...record } = fullRecord();
    const { user, service } = await openLoggedIn(record, { save: accepted });
    await user.click(screen.getByRole('button', { name: 'Sauvegarder et quitter' }));
    const body = JSON.parse(service.sent('PUT')[0].body!);
    expect(Object.keys(body)).toHaveLength(35);
    expect(body).not.toHaveProperty('delai');
    expect(body).not.toHaveProperty('urlWsPrincipal');
  });

  it('shows each answer with its text', async () => {
    const cases: { name: string; answer: () => Response | Error; texts: string[] }[] = [
      { name: '200', answer: accepted, texts: ["Configuration sauvegardée ! Voulez-vous quitter l'application ?"] },
      {
        name: '400',
        answer: () => json({ message: ['nomRestaurant should not be empty', 'siret should not be empty'] }, 400),
        texts: ['Impossible de sauvegarder la configuration.', 'Champs manquants : nomRestaurant, siret'],
      },
      { name: '406', answer: () => json('Couleur principale invalide', 406), texts: ['Impossible de sauvegarder la configuration.', 'Couleur principale invalide'] },
      { name: '500', answer: () => new Response('', { status: 500 }), texts: ['Erreur lors de la mise à jour de la configuration'] },
      { name: '204', answer: () => new Response(null, { status: 204 }), texts: ['Erreur lors de la mise à jour de la configuration'] },
      { name: 'network', answer: networkDown, texts: ['Impossible de sauvegarder la configuration.', 'Failed to fetch'] },
    ];
    for (const c of cases) {
      const { user, host, unmount } = await openLoggedIn(fullRecord(), { save: c.answer });
      await user.click(screen.getByRole('button', { name: 'Sauvegarder et quitter' }));
      for (const text of c.texts) expect(await screen.findByText(text), c.name).toBeInTheDocument();
      const quitOffered = screen.queryByRole('button', { name: 'Quitter' }) !== null;
      expect(quitOffered, c.name).toBe(c.name === '200');
      if (quitOffered) {
        await user.click(screen.getByRole('button', { name: 'Quitter' }));
        expect(host.called('quit'), c.name).toHaveLength(1);
      }
      unmount();
    }
  });

  it('a save refused because its session ended asks for the password, then sends the same edits again', async () => {
    const ended = 'Sauvegarde refusée : la session a expiré, veuillez rentrer de nouveau le mot de passe';
    let checks = 0;
    const service = fakeService({
      load: () => json(fullRecord()),
      // The prompt's check, then a wrong and a right one in the popup.
      check: () => [json({ token: 'ancien' }), json('Mot de passe incorrect', 403), json({ token: 'nouveau' })][checks++],
      save: (request) => (request.headers.Authorization === 'Bearer nouveau' ? new Response('', { status: 200 }) : json(ended, 401)),
    });
    const host = fakeHost({ get_carrousel: () => [], get_logo: () => '' });
    const { user } = renderPage();
    await logIn(user, host);
    const name = await screen.findByLabelText('Nom de la borne');
    await user.clear(name);
    await user.type(name, 'Borne du comptoir');
    await user.click(screen.getByRole('button', { name: 'Sauvegarder et quitter' }));

    const popup = await screen.findByRole('dialog', { name: 'Session expirée' });
    expect(screen.queryByRole('dialog', { name: 'Sauvegarde de la configuration' })).not.toBeInTheDocument();
    const field = screen.getByLabelText(/Votre session a expiré/);
    await user.type(field, 'faux');
    await user.click(within(popup).getByRole('button', { name: 'OK' }));
    expect(await screen.findByText('Mauvais mot de passe. Veuillez réessayer.')).toBeInTheDocument();
    expect(service.sent('PUT')).toHaveLength(1);
    await user.clear(screen.getByLabelText('Mauvais mot de passe. Veuillez réessayer.'));
    await user.type(screen.getByLabelText('Mauvais mot de passe. Veuillez réessayer.'), 'bon');
    await user.click(within(popup).getByRole('button', { name: 'OK' }));

    expect(await screen.findByText("Configuration sauvegardée ! Voulez-vous quitter l'application ?")).toBeInTheDocument();
    const [first, second] = service.sent('PUT');
    expect(service.sent('PUT')).toHaveLength(2);
    expect(first.headers.Authorization).toBe('Bearer ancien');
    expect(second.headers.Authorization).toBe('Bearer nouveau');
    expect(second.body).toBe(first.body);
    expect(JSON.parse(second.body!)).toMatchObject({ nomBorne: 'Borne du comptoir' });
  });

  it('Retour from the password popup closes the save and keeps the edits for the next one', async () => {
    const ended = 'Sauvegarde refusée : la session a expiré, veuillez rentrer de nouveau le mot de passe';
    const service = fakeService({ load: () => json(fullRecord()), check: () => json({ token: 'ancien' }), save: () => json(ended, 401) });
    const host = fakeHost({ get_carrousel: () => [], get_logo: () => '' });
    const { user } = renderPage();
    await logIn(user, host);
    const name = await screen.findByLabelText('Nom de la borne');
    await user.type(name, ' 2');
    await user.click(screen.getByRole('button', { name: 'Sauvegarder et quitter' }));
    await user.click(within(await screen.findByRole('dialog', { name: 'Session expirée' })).getByRole('button', { name: 'Retour' }));
    expect(screen.queryByRole('dialog')).not.toBeInTheDocument();
    expect(screen.getByLabelText('Nom de la borne')).toHaveValue(`${fullRecord().nomBorne} 2`);
    await user.click(screen.getByRole('button', { name: 'Sauvegarder et quitter' }));
    expect(await screen.findByRole('dialog', { name: 'Session expirée' })).toBeInTheDocument();
    expect(service.sent('PUT')).toHaveLength(2);
  });

  it('shows a 401 to a save sent without a session as a refusal, with the service\'s text', async () => {
    const refused = "Sauvegarde refusée : le mot de passe d'administration n'a pas été validé pour cette session";
    await openLoggedIn(fullRecord(), { save: () => json(refused, 401) });
    await userEvent.click(screen.getByRole('button', { name: 'Sauvegarder et quitter' }));
    expect(await screen.findByText(refused)).toBeInTheDocument();
    expect(screen.getByText('Impossible de sauvegarder la configuration.')).toBeInTheDocument();
    expect(screen.queryByRole('dialog', { name: 'Session expirée' })).not.toBeInTheDocument();
  });

  it('after a failure, Retour and a new press start a new save shown as in progress', async () => {
    const answers = [deferred<Response>(), deferred<Response>()];
    let round = 0;
    const { user, service } = await openLoggedIn(fullRecord(), { save: () => answers[round++].promise });
    const button = screen.getByRole('button', { name: 'Sauvegarder et quitter' });
    await user.click(button);
    await act(async () => answers[0].resolve(new Response('', { status: 500 })));
    expect(await screen.findByText('Erreur lors de la mise à jour de la configuration')).toBeInTheDocument();
    await user.click(screen.getByRole('button', { name: 'Retour' }));
    expect(screen.queryByRole('dialog', { name: 'Sauvegarde de la configuration' })).not.toBeInTheDocument();
    await user.click(button);
    expect(service.sent('PUT')).toHaveLength(2);
    expect(screen.getByText('Veuillez patienter...')).toBeInTheDocument();
    expect(screen.queryByText('Erreur lors de la mise à jour de la configuration')).not.toBeInTheDocument();
    await act(async () => answers[1].resolve(new Response('', { status: 200 })));
    expect(await screen.findByRole('button', { name: 'Quitter' })).toBeInTheDocument();
  });

  it('keeps the program running after a success and Retour', async () => {
    const { user, host } = await openLoggedIn(fullRecord(), { save: accepted });
    await user.click(screen.getByRole('button', { name: 'Sauvegarder et quitter' }));
    await user.click(await screen.findByRole('button', { name: 'Retour' }));
    expect(screen.queryByRole('button', { name: 'Quitter' })).not.toBeInTheDocument();
    expect(host.called('quit')).toHaveLength(0);
    expect(screen.getByRole('button', { name: 'Traduction' })).toBeInTheDocument();
  });

  it('save sends once, with the values set just before it; closeSave closes; the latest answer counts', async () => {
    const answers = [deferred<Response>(), deferred<Response>()];
    let round = 0;
    const service = fakeService({ load: () => json(fullRecord()), save: () => answers[round++].promise });
    const host = fakeHost({ get_carrousel: () => [], get_logo: () => '' });
    let app!: PageState;
    let identity!: PageState;
    let actions!: PageState;
    function Probe() {
      app = usePageState();
      identity = app;
      actions = app;
      return null;
    }
    render(
      <ConfigurationProvider>
        <Probe />
      </ConfigurationProvider>,
    );
    await recordRead(host);
    act(() => {
      identity.setNomBorne('Borne 9');
      actions.save();
      actions.save();
    });
    expect(app.loading).toBe(true);
    expect(service.sent('PUT')).toHaveLength(1);
    expect(JSON.parse(service.sent('PUT')[0].body!)).toMatchObject({ nomBorne: 'Borne 9' });
    act(() => actions.closeSave());
    expect(app.loading).toBe(false);
    act(() => actions.save());
    expect(service.sent('PUT')).toHaveLength(2);
    expect(app.stateSave).toBe('EN_COURS');
    // Only the latest save's answer counts, even when an earlier one comes after it.
    await act(async () => answers[1].resolve(new Response('', { status: 200 })));
    await waitFor(() => expect(app.stateSave).toBe('REUSSI'));
    await act(async () => answers[0].resolve(new Response('', { status: 500 })));
    expect(app).toMatchObject({ stateSave: 'REUSSI', error: '' });
  });
});
