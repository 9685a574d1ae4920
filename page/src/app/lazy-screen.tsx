// A screen kept in its own script file, for screens that only come after the password: the first
// screen's script stays small, and the file is fetched while the user types.

import { lazy, type ComponentType } from 'react';

export interface LazyScreen {
  Screen: ComponentType;
  /** Starts loading the screen's file; harmless to call again. */
  preload: () => void;
}

export function lazyScreen(load: () => Promise<ComponentType>): LazyScreen {
  let loaded: ComponentType | undefined;
  let loading: Promise<{ default: ComponentType }> | undefined;
  const start = () =>
    (loading ??= load().then((component) => {
      loaded = component;
      return { default: component };
    }));
  const Pending = lazy(start);

  function Screen() {
    // Once loaded, the screen is drawn directly: going through `lazy` would still suspend for a
    // moment and blank the window. `Pending` is only ever drawn while the file is missing (`loaded`
    // is set before `lazy` sees the file), so a drawn screen never changes type.
    const Chosen = loaded ?? Pending;
    return <Chosen />;
  }

  return { Screen, preload: () => void start().catch((failure) => console.error(failure)) };
}
