// The page's one store with every action it offers: made once by the page's start, before any
// screen, so that the first screen works without the rest of the page.

import { saveActions } from './configuration-sync';
import { imageActions } from './image-actions';
import { createPageStore, type PageStore } from './page-store';
import { terminalTestActions } from './terminal-test';

export function createPage(): PageStore {
  return createPageStore((made) => ({ ...saveActions(made), ...terminalTestActions(made), ...imageActions(made) }));
}
