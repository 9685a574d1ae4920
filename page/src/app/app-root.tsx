// Chooses the one screen to show; the first matching rule wins.

import { Suspense } from 'react';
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

/** Loads the files of the screens behind the password; settles once each has loaded or failed. */
export async function preloadScreens(): Promise<void> {
  await Promise.all([mainScreen, secondaryKioskScreen, textsEditorScreen].map((screen) => screen.preload()));
}

export function AppRoot() {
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
