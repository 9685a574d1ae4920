// Which values of a store one component has read: its view changes only when one of them does,
// so the component re-renders for nothing else.

import type { StoreApi } from 'zustand/vanilla';

export class ReadTracker<S extends object> {
  /** Each value read, as it stood when it was first read or when the view last changed. */
  private readonly seen = new Map<keyof S, unknown>();
  private version = 0;

  constructor(private readonly store: StoreApi<S>) {}

  subscribe = (onChange: () => void) => this.store.subscribe(onChange);

  /** A number that changes when a value read so far has changed (for useSyncExternalStore). */
  getVersion = (): number => {
    const state = this.store.getState();
    let changed = false;
    for (const [key, value] of this.seen) {
      if (Object.is(state[key], value)) continue;
      changed = true;
      this.seen.set(key, state[key]);
    }
    if (changed) this.version += 1;
    return this.version;
  };

  /**
   * An object with one member per value of the store, each giving its latest value and noting
   * that it was read. Plain getters, not a proxy: what a component stores back is the value itself.
   */
  view(): S {
    const view = {} as S;
    for (const key of Object.keys(this.store.getState()) as (keyof S & string)[]) {
      Object.defineProperty(view, key, {
        enumerable: true,
        get: () => {
          const value = this.store.getState()[key];
          if (!this.seen.has(key)) this.seen.set(key, value);
          return value;
        },
      });
    }
    return view;
  }
}
