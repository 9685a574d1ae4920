import { render, screen } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { describe, expect, it, vi } from 'vitest';
import { fakeHost } from '../test/fakes';
import { PageErrorBoundary } from './page-error-boundary';

function Broken(): never {
  throw new Error('cannot draw');
}

describe('the page error boundary', () => {
  it('shows the error popup for a render error, logs it, reloads on "Recharger" and quits on "Quitter"', async () => {
    const errors = vi.spyOn(console, 'error').mockImplementation(() => {});
    const host = fakeHost();
    const reload = vi.fn();
    const user = userEvent.setup();
    render(
      <PageErrorBoundary reload={reload}>
        <p>before</p>
        <Broken />
      </PageErrorBoundary>,
    );
    expect(screen.getByRole('dialog', { name: 'Erreur de la page' })).toBeInTheDocument();
    expect(screen.getByText(/La page a rencontré une erreur inattendue/)).toBeInTheDocument();
    expect(screen.queryByText('before')).not.toBeInTheDocument();
    expect(errors).toHaveBeenCalledWith('Page render error:', new Error('cannot draw'), expect.stringContaining('Broken'));

    await user.click(screen.getByRole('button', { name: 'Recharger' }));
    expect(reload).toHaveBeenCalledTimes(1);
    expect(host.calls).toEqual([]);
    await user.click(screen.getByRole('button', { name: 'Quitter' }));
    expect(host.calls).toEqual([{ cmd: 'quit', args: {} }]);
  });

  it('draws the page itself while nothing fails', () => {
    render(
      <PageErrorBoundary>
        <p>the page</p>
      </PageErrorBoundary>,
    );
    expect(screen.getByText('the page')).toBeInTheDocument();
    expect(screen.queryByRole('dialog')).not.toBeInTheDocument();
  });
});
