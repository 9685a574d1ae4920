// Shared page state: whether the kiosk texts editor is open. The outermost provider of the page.

import { useMemo, useState, type ReactNode } from 'react';
import { createStateContext, type Setter } from './create-state-context';

export interface TextsEditorValue {
  openTraduction: boolean;
  setOpenTraduction: Setter<boolean>;
}

const [TextsEditorContext, TextsEditorValueProvider, useTextsEditor] = createStateContext<TextsEditorValue>('TextsEditor');
export { TextsEditorContext, useTextsEditor };

export function TextsEditorProvider({ children }: { children: ReactNode }) {
  const [openTraduction, setOpenTraduction] = useState(false);
  const value = useMemo(() => ({ openTraduction, setOpenTraduction }), [openTraduction]);
  return <TextsEditorValueProvider value={value}>{children}</TextsEditorValueProvider>;
}
