// A screen kept in its own script file, for screens that only come after the password: the first
// screen's script stays small, and the file is fetched while the user types.

import { lazy, useState, type ComponentType } from 'react';

export interface LazyScreen {
  Screen: ComponentType;
  /** Starts loading the screen's file; harmless to call again. Settles once it has loaded or failed. */
  preload: () => Promise<void>;
}

export function lazyScreen(load: () => Promise<ComponentType>): LazyScreen {
  let loaded: ComponentType | undefined;
  let loading: Promise<{ default: ComponentType }> | undefined;
  // A preload that failed (a busy machine, an update under way) is tried again by the next
  // screen drawn. A screen's own load that fails goes to the page's error boundary: retrying
  // it there would loop, as React draws the screen again after each failure.
  let retryOnNextScreen = false;
  const start = (by: 'preload' | 'screen') =>
    (loading ??= load().then(
      (component) => {
        loaded = component;
        return { default: component };
      },
      (failure: unknown) => {
        loading = undefined;
        retryOnNextScreen = by === 'preload';
        throw failure;
      },
    ));
  // `lazy` keeps its first outcome for good, a failure too: a retry needs a new one.
  let Pending = lazy(() => start('screen'));

  function Screen() {
    // Chosen once for each drawn screen: directly when the file is already here (going through
    // `lazy` would still suspend for a moment and blank the window), through `lazy` otherwise. It
    // must never change afterwards: a screen whose type changes is drawn anew, its fields and
    // their focus lost, as when the password was accepted before the file had arrived.
    const [Chosen] = useState(() => {
      if (loaded) return loaded;
      if (retryOnNextScreen) {
        retryOnNextScreen = false;
        Pending = lazy(() => start('screen'));
      }
      return Pending;
    });
    return <Chosen />;
  }

  return {
    Screen,
    preload: () =>
      start('preload').then(
        () => undefined,
        (failure: unknown) => console.error(failure),
      ),
  };
}
