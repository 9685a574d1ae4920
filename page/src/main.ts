import { startPage } from './app/page-start';
// The first screen's look, in the document's own style sheet: the prompt is drawn before the
// screens that import these files are loaded.
import './app/app.css';
import './components/popup.css';

startPage(document.getElementById('root')!);
