// A screen kept in its own script file, for screens that only come after the password: the first
// screen's script stays small, and the file is fetched while the user types.

import { lazy, useState, type ComponentType } from 'react';

export interface LazyScreen {
  Screen: ComponentType;
  /** Starts loading the screen's file; harmless to call again. */
  preload: () => void;
}

export function lazyScreen(load: () => Promise<ComponentType>): LazyScreen {
  let loaded: ComponentType | undefined;
  let loading: Promise<{ default: ComponentType }> | undefined;
  const start = () =>
    (loading ??= load().then(
      (component) => {
        loaded = component;
        return { default: component };
      },
      (failure: unknown) => {
        // A file that failed to come (a busy machine, a reload under way) is asked for again by
        // the next preload or the next screen drawn; `lazy` keeps a failure for good.
        loading = undefined;
        Pending = lazy(start);
        throw failure;
      },
    ));
  let Pending = lazy(start);

  function Screen() {
    // Chosen once for each drawn screen: directly when the file is already here (going through
    // `lazy` would still suspend for a moment and blank the window), through `lazy` otherwise. It
    // must never change afterwards: a screen whose type changes is drawn anew, its fields and
    // their focus lost, as when the password was accepted before the file had arrived.
    const [Chosen] = useState(() => loaded ?? Pending);
    return <Chosen />;
  }

  return { Screen, preload: () => void start().catch((failure) => console.error(failure)) };
}
