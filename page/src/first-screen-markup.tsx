// The first screen as markup, written into the built index.html so that the prompt shows as soon
// as the document arrives, before React and the page's script have been fetched and run.

import { renderToString } from 'react-dom/server';
import { App } from './app/app';

export function firstScreenMarkup(): string {
  return renderToString(<App />);
}
