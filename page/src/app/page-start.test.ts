// The page's start in the built document: the prompt written into it answers before React loads,
// React and the later screens load at the first use, and the page is drawn once the prompt is
// passed.

import { fireEvent, screen, waitFor } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { firstScreenMarkup } from '../first-screen-markup';
import { fakeHost, fakeService, fullRecord, json, recordRead } from '../test/fakes';
import type { PageStore } from '../lib/page-store';
import { startPage } from './page-start';

const PROMPT_LABEL = 'Veuillez rentrer votre mot de passe.';

let host: ReturnType<typeof fakeHost>;
let container: HTMLElement;
const showPage = vi.fn<(root: HTMLElement, store: PageStore) => void>();
const preloadScreens = vi.fn(async () => {});
const loadModule = vi.fn(async () => ({ showPage, preloadScreens }));

beforeEach(() => {
  vi.spyOn(console, 'error').mockImplementation(() => {});
  host = fakeHost({ get_carrousel: () => [], get_logo: () => '' });
  container = document.createElement('div');
  document.body.append(container);
});
afterEach(() => {
  // A page waits for its first use for as long as the window lives: use it, so that it stops.
  fireEvent.keyDown(window, { key: 'a' });
  container.remove();
  showPage.mockReset();
  preloadScreens.mockReset();
  loadModule.mockReset().mockImplementation(async () => ({ showPage, preloadScreens }));
});

/** The built document's root, with `typed` in the password input before any script ran. */
function builtDocument(typed = '') {
  container.innerHTML = firstScreenMarkup();
  (screen.getByLabelText(PROMPT_LABEL) as HTMLInputElement).value = typed;
}

describe('the start of the page on the built document', () => {
  it('answers at the prompt as it stands, what was typed before kept, with nothing more loaded', async () => {
    fakeService({ load: () => json(fullRecord()) });
    builtDocument('pw');
    const input = screen.getByLabelText(PROMPT_LABEL);
    startPage(container, loadModule);
    await recordRead(host);
    // The same elements, now answering.
    expect(screen.getByLabelText(PROMPT_LABEL)).toBe(input);
    expect(input).toHaveValue('pw');
    expect(screen.getByRole('button', { name: 'OK' })).toBeEnabled();
    expect(screen.getByRole('button', { name: 'OK' })).not.toHaveClass('popup-disabled');
    await new Promise((resolve) => setTimeout(resolve, 200));
    expect(loadModule).not.toHaveBeenCalled();
    expect(showPage).not.toHaveBeenCalled();
  });

  const firstUses: [string, (field: HTMLElement) => void][] = [
    ['a key', (field) => fireEvent.keyDown(field, { key: 'a' })],
    ['a touch or click', (field) => fireEvent.pointerDown(field)],
    ['text entered without a key', (field) => fireEvent.input(field, { target: { value: 'x' } })],
  ];
  for (const [name, use] of firstUses) {
    it(`loads the page behind the prompt at its first use: ${name}, once`, async () => {
      fakeService({ load: () => new Promise<Response>(() => {}) });
      builtDocument();
      startPage(container, loadModule);
      const field = screen.getByLabelText(PROMPT_LABEL);
      use(field);
      use(field);
      fireEvent.keyDown(field, { key: 'b' });
      await waitFor(() => expect(preloadScreens).toHaveBeenCalledTimes(1));
      expect(loadModule).toHaveBeenCalledTimes(1);
      expect(showPage).not.toHaveBeenCalled();
    });
  }

  it('draws the page once the password is accepted, in place of the prompt', async () => {
    const service = fakeService({ load: () => json(fullRecord()), check: () => new Response('', { status: 200 }) });
    builtDocument();
    const store = startPage(container, loadModule);
    await recordRead(host);
    const user = userEvent.setup();
    await user.type(screen.getByLabelText(PROMPT_LABEL), 'pw');
    await user.click(screen.getByRole('button', { name: 'OK' }));
    await waitFor(() => expect(showPage).toHaveBeenCalledWith(container, store));
    expect(service.sent('POST', '/configuration/password/validation').map((request) => request.body)).toEqual(['{"id":"cfg-1","password":"pw"}']);
    expect(store.getState().validatePassword).toBe(true);
    expect(showPage).toHaveBeenCalledTimes(1);
  });

  it('loads again, when the password is accepted, what failed to load at the first use', async () => {
    fakeService({ load: () => json(fullRecord()), check: () => new Response('', { status: 200 }) });
    loadModule.mockRejectedValueOnce(new TypeError('Importing a module script failed.'));
    builtDocument();
    startPage(container, loadModule);
    await recordRead(host);
    const user = userEvent.setup();
    await user.type(screen.getByLabelText(PROMPT_LABEL), 'pw');
    await user.click(screen.getByRole('button', { name: 'OK' }));
    await waitFor(() => expect(showPage).toHaveBeenCalledTimes(1));
    expect(loadModule).toHaveBeenCalledTimes(2);
    expect(console.error).toHaveBeenCalledWith(new TypeError('Importing a module script failed.'));
  });

  it('draws the page without any input when the record asks for the first connection', async () => {
    fakeService({ load: () => json(fullRecord({ firstConnection: true })) });
    builtDocument();
    const store = startPage(container, loadModule);
    await waitFor(() => expect(showPage).toHaveBeenCalledWith(container, store));
    expect(store.getState().validatePassword).toBe(false);
  });
});

describe('the start of the page on an empty document (the development server)', () => {
  it('draws the page at once', async () => {
    fakeService({ load: () => new Promise<Response>(() => {}) });
    const store = startPage(container, loadModule);
    await waitFor(() => expect(showPage).toHaveBeenCalledWith(container, store));
  });
});
