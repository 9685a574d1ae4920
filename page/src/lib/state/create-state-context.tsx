// One shared context: its provider, and its hook that reports a read outside the provider loudly
// (a wiring fault). Also the shape of a context that publishes page values with their setters.

import { createContext, useContext, type Dispatch, type ReactNode, type SetStateAction } from 'react';
import type { PageValues } from '../page-store';

export type Setter<T> = Dispatch<SetStateAction<T>>;

/** The named page values, each with its setter `setName`. */
export type StateSlice<K extends keyof PageValues> = { [P in K]: PageValues[P] } & {
  [P in K as `set${Capitalize<P>}`]-?: Setter<PageValues[P]>;
};

/** `createStateContext<Value>('Colours')` gives `ColoursContext`, `ColoursProvider` and `useColours`. */
export function createStateContext<T>(name: string) {
  const provider = `${name}Provider`;
  const hook = `use${name}`;
  const Context = createContext<T | null>(null);
  Context.displayName = provider;
  // Computed keys give the functions their names, shown in errors and developer tools.
  const { [provider]: Provider } = {
    [provider]: ({ value, children }: { value: T; children: ReactNode }) => <Context.Provider value={value}>{children}</Context.Provider>,
  };
  const { [hook]: useValue } = {
    [hook]: (): T => {
      const value = useContext(Context);
      if (value === null) throw new Error(`${hook} must be used inside ${provider}`);
      return value;
    },
  };
  return [Context, Provider, useValue] as const;
}
