// "Connexion": asks for the administration password at every start. Drawn here, and once at build
// time into the document; its behaviour is bindPasswordPrompt's, bound to the drawn elements, so the
// page's start can run the same prompt before React has loaded.

import { memo, useId, useLayoutEffect, useRef } from 'react';
import { Popup, PopupButtons } from '../../components/popup';
import { t } from '../../lib/i18n/first-screen';
import { usePageStore } from '../../lib/state/page-store-context';
import { bindPasswordPrompt } from './bind-password-prompt';

// Drawn once and never again: after that, the prompt's elements are bindPasswordPrompt's.
export const PasswordPrompt = memo(function PasswordPrompt() {
  const store = usePageStore();
  const messageId = useId();
  const drawn = useRef<HTMLDivElement>(null);
  useLayoutEffect(() => bindPasswordPrompt(drawn.current!, store), [store]);

  return (
    <div ref={drawn} className="password-prompt">
      <Popup title={t('popup.password.titre')}>
        <div className="popup-message">
          <p id={messageId}>{t('popup.password.message')}</p>
        </div>
        <div className="popup-text-input">
          <input type="password" className="popup-password" defaultValue="" aria-labelledby={messageId} autoComplete="off" />
        </div>
        <PopupButtons>
          <button type="button" className="popup-return">
            {t('popup.quitter')}
          </button>
          <button type="button" className="popup-leave popup-disabled" disabled>
            {t('popup.ok')}
          </button>
        </PopupButtons>
      </Popup>
    </div>
  );
});
