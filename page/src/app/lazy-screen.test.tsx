import { act, render, screen } from '@testing-library/react';
import { Suspense, type ComponentType } from 'react';
import { describe, expect, it, vi } from 'vitest';
import { deferred } from '../test/fakes';
import { lazyScreen } from './lazy-screen';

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
