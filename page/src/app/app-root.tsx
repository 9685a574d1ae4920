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
    // A moment after the first paint: fetching and compiling the later screens' files must not
    // hold back the first screen, nor the host while it serves the page's first calls. The
    // password takes the user far longer to type. A timer, not a frame callback: the window may
    // get no animation frames before it is first drawn.
    const timer = setTimeout(() => {
      for (const screen of [mainScreen, secondaryKioskScreen, textsEditorScreen]) screen.preload();
    }, 300);
    return () => clearTimeout(timer);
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
