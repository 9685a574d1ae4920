// Shared page state: whether the kiosk texts editor is open. The outermost provider of the page.

import { createContext, useMemo, useState, type ReactNode } from 'react';
import { useRequiredContext, type Setter } from './required-context';

export interface TextsEditorValue {
  openTraduction: boolean;
  setOpenTraduction: Setter<boolean>;
}

export const TextsEditorContext = createContext<TextsEditorValue | null>(null);
TextsEditorContext.displayName = 'TextsEditorProvider';

export function TextsEditorProvider({ children }: { children: ReactNode }) {
  const [openTraduction, setOpenTraduction] = useState(false);
  const value = useMemo(() => ({ openTraduction, setOpenTraduction }), [openTraduction]);
  return <TextsEditorContext.Provider value={value}>{children}</TextsEditorContext.Provider>;
}

export function useTextsEditor(): TextsEditorValue {
  return useRequiredContext(TextsEditorContext, 'useTextsEditor');
}
