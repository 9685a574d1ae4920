// Chooses the one screen to show; the first matching rule wins.

import { FirstConnectionWizard } from '../features/first-connection/first-connection-wizard';
import { PasswordPrompt } from '../features/password-prompt/password-prompt';
import { useAppState } from '../lib/state/app-state-context';
import { useKioskIdentity } from '../lib/state/kiosk-identity-context';
import { useTextsEditor } from '../lib/state/texts-editor-context';
import { MainScreen } from './screens/main-screen';
import { SecondaryKioskScreen } from './screens/secondary-kiosk-screen';
import { TextsEditorScreen } from './screens/texts-editor-screen';
import './app.css';

function CurrentScreen() {
  const { firstConnection, validatePassword } = useAppState();
  const { bornePrincipal } = useKioskIdentity();
  const { openTraduction } = useTextsEditor();
  if (firstConnection === true) return <FirstConnectionWizard />;
  if (!validatePassword) return <PasswordPrompt />;
  if (openTraduction) return <TextsEditorScreen />;
  if (bornePrincipal === true) return <MainScreen />;
  return <SecondaryKioskScreen />;
}

export function AppRoot() {
  return (
    <div className="app-container">
      <CurrentScreen />
    </div>
  );
}
