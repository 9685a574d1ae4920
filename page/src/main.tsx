import { createRoot, hydrateRoot } from 'react-dom/client';
import { App } from './app/app';

const root = document.getElementById('root')!;
// The built document already holds the first screen's markup (see first-screen-markup.tsx): the
// script takes it over instead of drawing it again. The development server sends an empty root.
if (root.hasChildNodes()) hydrateRoot(root, <App />);
else createRoot(root).render(<App />);
