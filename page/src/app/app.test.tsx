import { act, screen } from '@testing-library/react';
import { hydrateRoot, type Root } from 'react-dom/client';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { firstScreenMarkup } from '../first-screen-markup';
import { fakeHost, fakeService } from '../test/fakes';
import { App } from './app';

let root: Root | undefined;
afterEach(() => {
  act(() => root?.unmount());
  root = undefined;
  document.body.innerHTML = '';
});

describe('the first screen written into the document', () => {
  it('is the password prompt, taken over by the script as it stands, with what was typed before kept', async () => {
    fakeService({ load: () => new Promise<Response>(() => {}) });
    fakeHost();
    const errors = vi.spyOn(console, 'error');
    const container = document.createElement('div');
    container.innerHTML = firstScreenMarkup();
    document.body.append(container);
    const input = screen.getByLabelText('Veuillez rentrer votre mot de passe.') as HTMLInputElement;
    expect(screen.getByRole('button', { name: 'OK' })).toBeDisabled();
    // Typed while only the markup was there: no handler has seen it.
    input.value = 'pw';

    await act(async () => {
      root = hydrateRoot(container, <App />);
    });

    // The same elements, now driven by the page: a mismatch would have drawn new ones and logged it.
    expect(screen.getByLabelText('Veuillez rentrer votre mot de passe.')).toBe(input);
    expect(input.value).toBe('pw');
    expect(screen.getByRole('button', { name: 'OK' })).toBeEnabled();
    expect(errors).not.toHaveBeenCalled();
  });
});
