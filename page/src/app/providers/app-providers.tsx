// Everything the page's screens rely on, from the outside in.

import type { ReactNode } from 'react';
import { TextsEditorProvider } from '../../lib/state/texts-editor-context';
import { ConfigurationProvider } from './configuration-provider';

export function AppProviders({ children }: { children: ReactNode }) {
  return (
    <TextsEditorProvider>
      <ConfigurationProvider>{children}</ConfigurationProvider>
    </TextsEditorProvider>
  );
}
