// Chooses the one screen to show; the first matching rule wins.

import { Suspense, useEffect } from 'react';
import { FirstConnectionWizard } from '../features/first-connection/first-connection-wizard';
import { PasswordPrompt } from '../features/password-prompt/password-prompt';
import { t } from '../lib/i18n/first-screen';
import { usePage } from '../lib/state/page-store-context';
import { lazyScreen } from './lazy-screen';
import './app.css';

// The screens behind the password are not needed for the first render.
const mainScreen = lazyScreen(() => import('./screens/main-screen').then((module) => module.MainScreen));
const secondaryKioskScreen = lazyScreen(() =>
  import('./screens/secondary-kiosk-screen').then((module) => module.SecondaryKioskScreen),
);
const textsEditorScreen = lazyScreen(() => import('./screens/texts-editor-screen').then((module) => module.TextsEditorScreen));

// What tells that someone has started using the page: a key, a touch or a click, or text entered.
const firstUse = ['keydown', 'pointerdown', 'input'] as const;

function CurrentScreen() {
  const { firstConnection, validatePassword, bornePrincipal, openTraduction } = usePage(
    'firstConnection', 'validatePassword', 'bornePrincipal', 'openTraduction',
  );
  if (firstConnection === true) return <FirstConnectionWizard />;
  if (!validatePassword) return <PasswordPrompt />;
  if (openTraduction) return <textsEditorScreen.Screen />;
  if (bornePrincipal === true) return <mainScreen.Screen />;
  return <secondaryKioskScreen.Screen />;
}

export function AppRoot() {
  useEffect(() => {
    // The later screens' files are fetched once someone starts using the page, not before: a
    // kiosk left at the prompt keeps none of their code in memory (about 30 MB of the web
    // process), and the password takes far longer to type than they take to load. Nor do they
    // hold back the first screen or the host while it serves the page's first calls.
    const preload = () => {
      stop();
      for (const screen of [mainScreen, secondaryKioskScreen, textsEditorScreen]) screen.preload();
    };
    const stop = () => {
      for (const type of firstUse) window.removeEventListener(type, preload, true);
    };
    for (const type of firstUse) window.addEventListener(type, preload, true);
    return stop;
  }, []);
  return (
    <main className="app-container">
      {/* No screen draws the page's title: it is there for assistive technology alone. */}
      <h1 className="visually-hidden">{t('configuration.titre')}</h1>
      {/* Nothing is drawn while a screen's file is still loading: the container keeps the background. */}
      <Suspense fallback={null}>
        <CurrentScreen />
      </Suspense>
    </main>
  );
}
