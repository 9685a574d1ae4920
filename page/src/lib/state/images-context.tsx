// Shared page state: image names (saved) and their Base64 contents (shown only).

import { createContext, type ReactNode } from 'react';
import { useRequiredContext, type Setter } from './required-context';

export interface ImagesValue {
  logo: string | undefined;
  setLogo: Setter<string | undefined>;
  logo64b: string;
  setLogo64b: Setter<string>;
  carrousel: string[] | undefined;
  setCarrousel: Setter<string[] | undefined>;
  carrousel64b: string[];
  setCarrousel64b: Setter<string[]>;
  bandeau: string[] | undefined;
  setBandeau: Setter<string[] | undefined>;
  bandeau64b: string[];
  setBandeau64b: Setter<string[]>;
}

export const ImagesContext = createContext<ImagesValue | null>(null);
ImagesContext.displayName = 'ImagesProvider';

export function ImagesProvider({ value, children }: { value: ImagesValue; children: ReactNode }) {
  return <ImagesContext.Provider value={value}>{children}</ImagesContext.Provider>;
}

export function useImages(): ImagesValue {
  return useRequiredContext(ImagesContext, 'useImages');
}
