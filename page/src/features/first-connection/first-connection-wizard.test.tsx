import { act, screen, waitFor, within } from '@testing-library/react';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { deferred, fakeHost, fakeService, fullRecord, json, networkDown } from '../../test/fakes';
import { renderPage } from '../../test/render-page';

const created = () => new Response('', { status: 201 });

beforeEach(() => {
  vi.spyOn(console, 'error').mockImplementation(() => {});
});

function openWizard(testTpe: (args: Record<string, unknown>) => unknown, create: () => Response | Error | Promise<Response> = created) {
  const service = fakeService({ load: () => json(fullRecord({ firstConnection: true })), create, save: () => new Response('', { status: 200 }) });
  const host = fakeHost({ get_carrousel: () => [], get_logo: () => '', test_tpe: testTpe });
  return { ...renderPage(), service, host };
}

const wizard = () => screen.getByRole('dialog', { name: 'Première connexion' });

describe('FirstConnectionWizard', () => {
  it('tests the terminal once with the stored parameters, waiting without buttons', async () => {
    const answer = deferred<string>();
    const { host } = openWizard(() => answer.promise);
    expect(await screen.findByText('Veuillez patienter...')).toBeInTheDocument();
    expect(within(wizard()).queryByRole('button')).not.toBeInTheDocument();
    // The call is made from an effect, which may run just after the popup is drawn.
    await waitFor(() =>
      expect(host.called('test_tpe')).toEqual([
        { cmd: 'test_tpe', args: { urlNepting: 'https://nepting.test/ws', merchantCode: 'M123', ipTpe: '127.0.0.1' } },
      ]),
    );
    await act(async () => answer.resolve('RESTO <b>42</b>'));
    expect(
      screen.getByText("L'application a pu se connecter au terminal bancaire avec ce profil : RESTO <b>42</b>. Voulez-vous le conserver ?"),
    ).toHaveClass('popup-status-reussi');
    expect(host.called('test_tpe')).toHaveLength(1);
  });

  it('sends stored parameters the record lacks as the empty texts the fields show', async () => {
    fakeService({ load: () => json(fullRecord({ firstConnection: true, urlNepting: undefined, ipTpe: undefined })) });
    const host = fakeHost({ get_carrousel: () => [], get_logo: () => '', test_tpe: () => Promise.reject("Impossible d'établir une connexion avec le TPE. Résultat obtenu : -1") });
    renderPage();
    expect(await screen.findByText(/n'a pas pu se connecter au terminal bancaire/)).toBeInTheDocument();
    expect(host.called('test_tpe').map((call) => call.args)).toEqual([{ urlNepting: '', merchantCode: 'M123', ipTpe: '' }]);
  });

  const KEPT = { urlNepting: 'https://nepting.test/ws', codeMarchandNepting: 'M123', ipTpe: '127.0.0.1' };
  const EMPTIED = { urlNepting: '', codeMarchandNepting: '', ipTpe: '' };
  const SUCCESS = "L'application a pu se connecter au terminal bancaire avec ce profil : PROFIL. Voulez-vous le conserver ?";
  const FAILURE =
    "L'application n'a pas pu se connecter au terminal bancaire. Pensez à compléter/modifier les informations nécessaires dans les paramètres.";
  it.each([
    { button: 'Conserver', answer: () => 'PROFIL', text: SUCCESS, tone: 'popup-status-reussi', buttonClass: 'popup-leave', saved: KEPT },
    { button: 'Réinitialiser', answer: () => 'PROFIL', text: SUCCESS, tone: 'popup-status-reussi', buttonClass: 'popup-return', saved: EMPTIED },
    {
      button: 'OK',
      answer: () => Promise.reject('Erreur lors du chargement de la DLL'),
      text: FAILURE,
      tone: 'popup-status-echec',
      buttonClass: 'popup-return',
      saved: EMPTIED,
      logged: 'Erreur lors du chargement de la DLL',
    },
  ])('$button after the test leads to the password step; the next save keeps the parameters it leaves', async ({ button, answer, text, tone, buttonClass, saved, logged }) => {
    const { user, service } = openWizard(answer);
    expect(await screen.findByText(text)).toHaveClass(tone);
    if (logged) expect(console.error).toHaveBeenCalledWith(logged);
    const choice = within(wizard()).getByRole('button', { name: button });
    expect(choice).toHaveClass(buttonClass);
    await user.click(choice);
    await user.type(screen.getByLabelText("Veuillez rentrer un mot de passe pour l'application d'administration."), 'neuf');
    await user.click(screen.getByRole('button', { name: 'OK' }));
    await user.click(await screen.findByRole('button', { name: 'Sauvegarder et quitter' }));
    expect(JSON.parse(service.sent('PUT')[0].body!)).toMatchObject({ ...saved, firstConnection: false });
  });

  it('shows the failure path when the host does not know the command', async () => {
    const service = fakeService({ load: () => json(fullRecord({ firstConnection: true })) });
    void service;
    fakeHost({ get_carrousel: () => [], get_logo: () => '' });
    renderPage();
    expect(await screen.findByText(/n'a pas pu se connecter au terminal bancaire/)).toBeInTheDocument();
    expect(console.error).toHaveBeenCalledWith('command test_tpe not found');
  });
});

describe('CreatePasswordStep', () => {
  async function openStep(create: () => Response | Error | Promise<Response>) {
    const page = openWizard(() => 'PROFIL', create);
    await page.user.click(await screen.findByRole('button', { name: 'Conserver' }));
    const input = screen.getByLabelText("Veuillez rentrer un mot de passe pour l'application d'administration.");
    const ok = within(wizard()).getByRole('button', { name: 'OK' });
    return { ...page, input, ok };
  }

  it('has no Quitter, a masked input and OK disabled while empty', async () => {
    const { input, ok } = await openStep(created);
    expect(input).toHaveAttribute('type', 'password');
    expect(ok).toBeDisabled();
    expect(ok).toHaveClass('popup-leave', 'popup-disabled');
    expect(within(wizard()).queryByRole('button', { name: 'Quitter' })).not.toBeInTheDocument();
  });

  it('creates the password once per press, showing progress while under way', async () => {
    const answer = deferred<Response>();
    const { user, input, ok, service } = await openStep(() => answer.promise);
    await user.type(input, ' a b ');
    await user.dblClick(ok);
    expect(service.sent('POST', '/configuration/password').map((r) => r.body)).toEqual(['{"id":"cfg-1","password":" a b "}']);
    expect(within(ok).getByRole('progressbar')).toBeInTheDocument();
    await act(async () => answer.resolve(created()));
    expect(await screen.findByRole('button', { name: 'Traduction' })).toBeInTheDocument();
  });

  it('stays open, silent, with OK enabled after a refusal or a network failure', async () => {
    const answers: (() => Response | Error)[] = [() => new Response('', { status: 409 }), networkDown, created];
    let round = 0;
    const { user, input, ok, service } = await openStep(() => answers[round++]());
    await user.type(input, 'pw');
    for (const _ of [1, 2]) {
      await user.click(ok);
      await waitFor(() => expect(within(wizard()).getByRole('button', { name: 'OK' })).toBeEnabled());
      expect(screen.getByText("Veuillez rentrer un mot de passe pour l'application d'administration.")).toBeInTheDocument();
    }
    expect(service.sent('POST')).toHaveLength(2);
    await user.click(within(wizard()).getByRole('button', { name: 'OK' }));
    expect(await screen.findByRole('button', { name: 'Traduction' })).toBeInTheDocument();
    expect(service.sent('POST')).toHaveLength(3);
  });

  it('asks for the setup code only when the service requires it, then sends it with the password', async () => {
    const answers = [428, 403, 201];
    const { user, input, ok, service } = await openStep(() => new Response('', { status: answers.shift() }));
    const codeText = "Veuillez rentrer le code d'installation de la borne (un administrateur l'obtient avec « kiosk-config-service --setup-code »).";
    expect(screen.queryByText(codeText)).not.toBeInTheDocument();
    await user.type(input, 'pw');
    await user.click(ok);
    const code = await screen.findByLabelText(codeText);
    expect(code).toHaveAttribute('type', 'text');
    expect(code).toHaveFocus();
    expect(within(wizard()).getByRole('button', { name: 'OK' })).toBeDisabled();
    await user.type(code, 'abcd-efgh-jkmn');
    await user.click(within(wizard()).getByRole('button', { name: 'OK' }));
    expect(await screen.findByText("Code d'installation incorrect. Veuillez réessayer.")).toBeInTheDocument();
    await user.clear(screen.getByLabelText("Code d'installation incorrect. Veuillez réessayer."));
    await user.type(screen.getByLabelText("Code d'installation incorrect. Veuillez réessayer."), 'ABCD-EFGH-JKMP');
    await user.click(within(wizard()).getByRole('button', { name: 'OK' }));
    expect(await screen.findByRole('button', { name: 'Traduction' })).toBeInTheDocument();
    expect(service.sent('POST', '/configuration/password').map((r) => r.body)).toEqual([
      '{"id":"cfg-1","password":"pw"}',
      '{"id":"cfg-1","password":"pw","setupCode":"abcd-efgh-jkmn"}',
      '{"id":"cfg-1","password":"pw","setupCode":"ABCD-EFGH-JKMP"}',
    ]);
  });
});
