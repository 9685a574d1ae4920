import { flushSync } from 'react-dom';
import { createRoot, hydrateRoot } from 'react-dom/client';
import { App } from './app/app';

const root = document.getElementById('root')!;
// The built document already holds the first screen's markup (see first-screen-markup.tsx): the
// script takes it over instead of drawing it again. The development server sends an empty root.
// The take-over is done at once, not in a later task: the page answers input as soon as its
// script has run, and the start-up load leaves with it.
if (root.hasChildNodes()) flushSync(() => hydrateRoot(root, <App />));
else createRoot(root).render(<App />);
