// Shared by the state contexts: a context read outside its provider is a wiring fault, reported loudly.

import { useContext, type Context, type Dispatch, type SetStateAction } from 'react';

export type Setter<T> = Dispatch<SetStateAction<T>>;

export function useRequiredContext<T>(context: Context<T | null>, hook: string): T {
  const value = useContext(context);
  if (value === null) throw new Error(`${hook} must be used inside ${context.displayName ?? 'its provider'}`);
  return value;
}
