// A secondary kiosk takes its programming from the main one: only its identity, the main kiosk's
// address and the payment link are set here.

// The translation library comes with the screens behind the password (the first screen needs none).
import '../../lib/i18n';
import { KioskParametersPanel } from '../../features/kiosk-parameters/kiosk-parameters-panel';
import { MainKioskAddressField } from '../../features/main-kiosk-address/main-kiosk-address-field';
import { SaveAndQuitButton } from '../../features/save/save-and-quit-button';
import { TechnicalParametersPanel } from '../../features/technical-parameters/technical-parameters-panel';
import { TerminalTestPopup } from '../../features/technical-parameters/terminal-test-popup';

export function SecondaryKioskScreen() {
  return (
    <div className="app-borne-secondaire">
      <div className="app-parametres-borne">
        <KioskParametersPanel />
      </div>
      <div className="app-webservice">
        <MainKioskAddressField />
      </div>
      <div className="app-parametres-techniques">
        <TechnicalParametersPanel />
      </div>
      <div className="app-secondaire-actions">
        <SaveAndQuitButton />
      </div>
      <TerminalTestPopup />
    </div>
  );
}
