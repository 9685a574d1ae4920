import { act, render, screen } from '@testing-library/react';
import { Suspense, type ComponentType } from 'react';
import { describe, expect, it, vi } from 'vitest';
import { deferred } from '../test/fakes';
import { lazyScreen } from './lazy-screen';
import { PageErrorBoundary } from './page-error-boundary';

function Later() {
  return <p>later screen</p>;
}

function loader() {
  const file = deferred<typeof Later>();
  const load = vi.fn(() => file.promise);
  return { file, load, ...lazyScreen(load) };
}

const inSuspense = (Screen: ComponentType) => (
  <Suspense fallback={<p>waiting</p>}>
    <Screen />
  </Suspense>
);

describe('lazyScreen', () => {
  it('waits for the file when the screen comes before it, loading it once', async () => {
    const { file, load, Screen, preload } = loader();
    render(inSuspense(Screen));
    expect(screen.getByText('waiting')).toBeInTheDocument();
    preload();
    await act(async () => file.resolve(Later));
    expect(await screen.findByText('later screen')).toBeInTheDocument();
    expect(load).toHaveBeenCalledTimes(1);
  });

  it('draws a preloaded screen at once, without the fallback', async () => {
    const { file, load, Screen, preload } = loader();
    preload();
    preload();
    await act(async () => file.resolve(Later));
    render(inSuspense(Screen));
    expect(screen.getByText('later screen')).toBeInTheDocument();
    expect(screen.queryByText('waiting')).not.toBeInTheDocument();
    expect(load).toHaveBeenCalledTimes(1);
  });

  it('logs a file that could not be loaded', async () => {
    const error = vi.spyOn(console, 'error').mockImplementation(() => {});
    const { file, preload } = loader();
    preload();
    await act(async () => file.reject(new Error('no such file')));
    expect(error).toHaveBeenCalledWith(new Error('no such file'));
  });
});

describe('lazyScreen after a failed load', () => {
  it('asks for the file again, and draws the screen once it comes', async () => {
    vi.spyOn(console, 'error').mockImplementation(() => {});
    const attempts = [deferred<typeof Later>(), deferred<typeof Later>()];
    const load = vi.fn(() => attempts[load.mock.calls.length - 1].promise);
    const { Screen, preload } = lazyScreen(load);
    preload();
    await act(async () => attempts[0].reject(new Error('chunk lost')));
    render(inSuspense(Screen));
    expect(load).toHaveBeenCalledTimes(2);
    await act(async () => attempts[1].resolve(Later));
    expect(await screen.findByText('later screen')).toBeInTheDocument();
  });
});

describe('lazyScreen whose own load fails', () => {
  it('hands the failure to the error boundary once, without asking again and again', async () => {
    vi.spyOn(console, 'error').mockImplementation(() => {});
    const load = vi.fn(() => Promise.reject(new Error('chunk lost')));
    const { Screen } = lazyScreen(load);
    render(
      <PageErrorBoundary reload={() => {}}>
        {inSuspense(Screen)}
      </PageErrorBoundary>,
    );
    expect(await screen.findByRole('dialog', { name: 'Erreur de la page' })).toBeInTheDocument();
    await act(async () => {});
    expect(load).toHaveBeenCalledTimes(1);
  });
});
