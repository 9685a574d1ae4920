import { act, fireEvent, screen, within } from '@testing-library/react';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { deferred, fakeHost, fakeService, fullRecord, json, networkDown, recordRead } from '../../test/fakes';
import { renderPage } from '../../test/render-page';

let host: ReturnType<typeof fakeHost>;

beforeEach(() => {
  vi.spyOn(console, 'error').mockImplementation(() => {});
  host = fakeHost({ get_carrousel: () => [], get_logo: () => '' });
});

async function openPrompt(check: () => Response | Error | Promise<Response>) {
  const service = fakeService({ load: () => json(fullRecord()), check });
  const page = renderPage();
  // The prompt is there from the start; wait until the record (and its identifier) has arrived.
  await recordRead(host);
  const prompt = screen.getByRole('dialog', { name: 'Connexion' });
  const input = within(prompt).getByLabelText(/mot de passe/);
  const ok = within(prompt).getByRole('button', { name: 'OK' });
  return { ...page, service, prompt, input, ok };
}

describe('PasswordPrompt', () => {
  it('shows its title, message, a masked input and two buttons, OK disabled while empty', async () => {
    const { input, ok, prompt } = await openPrompt(() => new Response('', { status: 200 }));
    expect(input).toHaveAttribute('type', 'password');
    expect(within(prompt).getByText('Veuillez rentrer votre mot de passe.')).toBeInTheDocument();
    expect(ok).toBeDisabled();
    expect(ok).toHaveClass('popup-leave', 'popup-disabled');
    expect(within(prompt).getByRole('button', { name: 'Quitter' })).toHaveClass('popup-return');
  });

  it('sends the text as typed, blanks included, and moves on when accepted', async () => {
    const { user, input, ok, service } = await openPrompt(() => new Response('', { status: 200 }));
    await user.type(input, '   ');
    expect(ok).toBeEnabled();
    expect(ok).not.toHaveClass('popup-disabled');
    await user.click(ok);
    expect(service.sent('POST', '/configuration/password/validation').map((r) => r.body)).toEqual(['{"id":"cfg-1","password":"   "}']);
    expect(await screen.findByRole('button', { name: 'Sauvegarder et quitter' })).toBeInTheDocument();
  });

  it('keeps the refusal message for the rest of its life, also while a later check is under way', async () => {
    const answers = [deferred<Response>(), deferred<Response>()];
    let round = 0;
    const { user, input, ok, prompt } = await openPrompt(() => answers[round++].promise);
    await user.type(input, 'faux');
    await user.click(ok);
    await act(async () => answers[0].resolve(new Response('', { status: 401 })));
    expect(within(prompt).getByText('Mauvais mot de passe. Veuillez réessayer.')).toBeInTheDocument();
    expect(input).toHaveValue('faux');
    await user.type(input, '2');
    await user.click(ok);
    expect(within(prompt).getByText('Mauvais mot de passe. Veuillez réessayer.')).toBeInTheDocument();
    await act(async () => answers[1].resolve(new Response('', { status: 403 })));
    expect(within(prompt).getByText('Mauvais mot de passe. Veuillez réessayer.')).toBeInTheDocument();
    expect(within(prompt).queryByText('Veuillez rentrer votre mot de passe.')).not.toBeInTheDocument();
  });

  it('sends one check per press: presses during a check do nothing', async () => {
    const answer = deferred<Response>();
    const { user, input, ok, service } = await openPrompt(() => answer.promise);
    await user.type(input, 'pw');
    await user.dblClick(ok);
    await user.click(ok);
    expect(service.sent('POST')).toHaveLength(1);
    await act(async () => answer.resolve(new Response('', { status: 401 })));
    await user.click(ok);
    expect(service.sent('POST')).toHaveLength(2);
  });

  it('changes nothing on a network failure and lets the user try again', async () => {
    let calls = 0;
    const { user, input, ok, prompt, service } = await openPrompt(() => (calls++ === 0 ? networkDown() : new Response('', { status: 200 })));
    await user.type(input, 'pw');
    await user.click(ok);
    expect(within(prompt).getByText('Veuillez rentrer votre mot de passe.')).toBeInTheDocument();
    await user.click(ok);
    expect(service.sent('POST')).toHaveLength(2);
    expect(await screen.findByRole('button', { name: 'Sauvegarder et quitter' })).toBeInTheDocument();
  });

  it('does not submit on Enter', async () => {
    const { user, input, service } = await openPrompt(() => new Response('', { status: 200 }));
    await user.type(input, 'pw{Enter}');
    fireEvent.keyDown(input, { key: 'Enter' });
    expect(service.sent('POST')).toHaveLength(0);
  });
});
