// The page behind the password: React, the screens and their toolkit. Loaded by the page's start
// at the first use of the prompt, and drawn once the prompt is passed.

import { createRoot } from 'react-dom/client';
import type { PageStore } from '../lib/page-store';
import { App } from './app';

export { preloadScreens } from './app-root';

/** Draws the page in `root`, in place of what the document showed there. */
export function showPage(root: HTMLElement, store: PageStore) {
  createRoot(root).render(<App store={store} />);
}
