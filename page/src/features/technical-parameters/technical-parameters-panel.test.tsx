import { act, screen, waitFor, within } from '@testing-library/react';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { deferred, fullRecord } from '../../test/fakes';
import { openLoggedIn, type renderPage } from '../../test/render-page';

const SECTIONS = ['Paramètres techniques', 'Nepting', 'Tests'];

let consoleError: ReturnType<typeof vi.spyOn>;
beforeEach(() => {
  consoleError = vi.spyOn(console, 'error').mockImplementation(() => {});
  vi.spyOn(console, 'warn').mockImplementation(() => {});
});

/** Logs in on a page whose record is `record`, the host answering with `handlers`. */
const openPage = (record: Record<string, unknown>, handlers: Record<string, (args: Record<string, unknown>) => unknown> = {}) =>
  openLoggedIn(record, { host: handlers });

// A section's header, found by its title: a closed section hides the headers inside it from
// the accessibility tree, names included.
const section = (title: string) => screen.getByText(title).closest('[aria-expanded]')!;

async function openAllSections(user: ReturnType<typeof renderPage>['user']) {
  for (const title of SECTIONS) if (section(title).getAttribute('aria-expanded') === 'false') await user.click(section(title));
}

describe('TechnicalParametersPanel', () => {
  it('starts closed on the main screen and open on the secondary one; each header toggles its section', async () => {
    const cases: [unknown, string][] = [
      [true, 'false'],
      [false, 'true'],
      [undefined, 'true'],
    ];
    for (const [bornePrincipal, expanded] of cases) {
      const { user, unmount } = await openPage(fullRecord({ bornePrincipal }));
      for (const title of SECTIONS) expect(section(title), `${String(bornePrincipal)} ${title}`).toHaveAttribute('aria-expanded', expanded);
      await user.click(section('Nepting'));
      expect(section('Nepting')).toHaveAttribute('aria-expanded', expanded === 'true' ? 'false' : 'true');
      expect(section('Tests')).toHaveAttribute('aria-expanded', expanded);
      unmount();
    }
  });

  it('edits the four payment-link values as typed and saves idBorne as numBorne', async () => {
    const { user, host, service } = await openPage(fullRecord({ numBorne: undefined, ipTpe: undefined }));
    await openAllSections(user);
    const typed: [string, string, string][] = [
      ['ID de la Borne', '', ' B 7 '],
      ['Adresse du Webservice', 'https://nepting.test/ws', '/v2'],
      ['Code du Restaurant', 'M123', '4'],
      ['IP du TPE', '', '10.0.0.9'],
    ];
    for (const [label, before, added] of typed) {
      const field = screen.getByLabelText(label);
      expect(field, label).toHaveValue(before);
      await user.type(field, added);
      expect(field, label).toHaveValue(before + added);
    }
    // The tests take the values on screen, saved or not.
    await user.click(screen.getByRole('button', { name: 'Tester le TPE' }));
    expect(host.called('test_tpe').map((call) => call.args)).toEqual([
      { urlNepting: 'https://nepting.test/ws/v2', merchantCode: 'M1234', ipTpe: '10.0.0.9' },
    ]);
    await user.click(await within(screen.getByRole('dialog', { name: 'Test TPE' })).findByRole('button', { name: 'OK' }));
    await user.click(screen.getByRole('button', { name: 'Sauvegarder et quitter' }));
    await waitFor(() => expect(service.sent('PUT')).toHaveLength(1));
    expect(JSON.parse(service.sent('PUT')[0].body!)).toMatchObject({
      numBorne: ' B 7 ',
      urlNepting: 'https://nepting.test/ws/v2',
      codeMarchandNepting: 'M1234',
      ipTpe: '10.0.0.9',
    });
  });

  it('sends absent payment-link values as the empty texts they show', async () => {
    const { user, host } = await openPage(fullRecord({ urlNepting: undefined, codeMarchandNepting: undefined, ipTpe: undefined }), {
      test_tpe: () => Promise.reject("Erreur d'initialisation"),
    });
    await openAllSections(user);
    await user.click(screen.getByRole('button', { name: 'Tester le TPE' }));
    expect(host.called('test_tpe')[0].args).toEqual({ urlNepting: '', merchantCode: '', ipTpe: '' });
    expect(await screen.findByText("Erreur d'initialisation")).toBeInTheDocument();
  });

  it('shows the terminal test in the status popup until OK, and a second press meanwhile starts nothing', async () => {
    const answers = [deferred<unknown>(), deferred<unknown>()];
    let round = 0;
    const { user, host } = await openPage(fullRecord(), { test_tpe: () => answers[round++].promise });
    await openAllSections(user);
    const button = screen.getByRole('button', { name: 'Tester le TPE' });

    const cases = [
      { answer: (d: (typeof answers)[0]) => d.resolve('RESTAURANT DEMO'), shows: ['Test du TPE réussi ! Vous êtes connecté avec le profil RESTAURANT DEMO.'] },
      { answer: (d: (typeof answers)[0]) => d.reject('Le terminal a refusé la connexion'), shows: ['Le test du TPE a échoué.', 'Le terminal a refusé la connexion'] },
    ];
    for (const [index, { answer, shows }] of cases.entries()) {
      await user.click(button);
      const popup = screen.getByRole('dialog', { name: 'Test TPE' });
      expect(within(popup).getByText('Veuillez patienter...')).toBeInTheDocument();
      expect(within(popup).queryByRole('button')).not.toBeInTheDocument();
      await user.click(button);
      await act(async () => answer(answers[index]));
      for (const text of shows) expect(within(popup).getByText(text)).toBeInTheDocument();
      await user.click(button);
      expect(host.called('test_tpe')).toHaveLength(index + 1);
      await user.click(within(popup).getByRole('button', { name: 'OK' }));
      expect(screen.queryByRole('dialog', { name: 'Test TPE' })).not.toBeInTheDocument();
    }
    expect(consoleError).toHaveBeenCalledWith('Le terminal a refusé la connexion');
    // Once closed, a new press starts a new test.
    answers.push(deferred<unknown>());
    await user.click(button);
    expect(host.called('test_tpe')).toHaveLength(3);
    expect(within(screen.getByRole('dialog', { name: 'Test TPE' })).getByText('Veuillez patienter...')).toBeInTheDocument();
  });

  it('keeps the terminal test and its popup over every screen until OK; a press on another screen starts nothing', async () => {
    const answer = deferred<unknown>();
    const { user, host } = await openPage(fullRecord(), { test_tpe: () => answer.promise });
    await openAllSections(user);
    await user.click(screen.getByRole('button', { name: 'Tester le TPE' }));
    const waiting = () => within(screen.getByRole('dialog', { name: 'Test TPE' })).getByText('Veuillez patienter...');
    expect(waiting()).toBeInTheDocument();

    // "Borne principale" off: the secondary-kiosk screen, its own panel open, the test still under way.
    await user.click(screen.getByRole('switch', { name: 'Borne principale' }));
    await screen.findByLabelText(/Adresse du Webservice de la borne principale/);
    expect(waiting()).toBeInTheDocument();
    await user.click(screen.getByRole('button', { name: 'Tester le TPE' }));
    // Back to the main screen, then the texts editor in place of it.
    await user.click(screen.getByRole('switch', { name: 'Borne principale' }));
    await user.click(await screen.findByRole('button', { name: 'Traduction' }));
    await screen.findByRole('heading', { name: "Menu d'accueil" });
    expect(waiting()).toBeInTheDocument();

    await act(async () => answer.resolve('RESTAURANT DEMO'));
    const popup = screen.getByRole('dialog', { name: 'Test TPE' });
    expect(within(popup).getByText('Test du TPE réussi ! Vous êtes connecté avec le profil RESTAURANT DEMO.')).toBeInTheDocument();
    await user.click(within(popup).getByRole('button', { name: 'OK' }));
    expect(screen.queryByRole('dialog', { name: 'Test TPE' })).not.toBeInTheDocument();
    expect(host.called('test_tpe')).toHaveLength(1);
  });

  it("sends the ticket with the page clock's date and time, one at a time, failures to the console only", async () => {
    vi.useFakeTimers({ toFake: ['Date'] });
    vi.setSystemTime(new Date(2025, 1, 3, 9, 5, 7));
    try {
      const printed = [deferred<unknown>(), deferred<unknown>()];
      let round = 0;
      const { user, host } = await openPage(fullRecord({ adresseRestaurant: undefined }), { test_ticket: () => printed[round++].promise });
      await openAllSections(user);
      const button = screen.getByRole('button', { name: "Tester l'impression" });

      await user.click(button);
      expect(within(button).getByRole('progressbar')).toBeInTheDocument();
      await user.click(button);
      expect(host.called('test_ticket').map((call) => call.args)).toEqual([{ data: ['Chez Test', '', '03/02/2025', '09:05:07'] }]);
      await act(async () => printed[0].reject("Impossible d'écrire le ticket"));
      await waitFor(() => expect(within(button).getByText("Tester l'impression")).toBeInTheDocument());
      expect(consoleError).toHaveBeenCalledWith("Impossible d'écrire le ticket");
      expect(screen.queryByRole('dialog')).not.toBeInTheDocument();

      await user.click(button);
      await act(async () => printed[1].resolve(null));
      await waitFor(() => expect(within(button).queryByRole('progressbar')).not.toBeInTheDocument());
      expect(host.called('test_ticket')).toHaveLength(2);
      expect(screen.queryByRole('dialog')).not.toBeInTheDocument();
    } finally {
      vi.useRealTimers();
    }
  });
});
