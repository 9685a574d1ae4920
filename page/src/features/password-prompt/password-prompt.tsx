// "Connexion": asks for the administration password at every start. Drawn here, and once at build
// time into the document; its behaviour is bindPasswordPrompt's, bound to the drawn elements, so the
// page's start can run the same prompt before React has loaded.

import { memo, useLayoutEffect, useRef } from 'react';
import { PasswordPopup } from '../../components/password-popup';
import { t } from '../../lib/i18n/first-screen';
import { usePageStore } from '../../lib/state/page-store-context';
import { bindPasswordPrompt } from './bind-password-prompt';

// Drawn once and never again: after that, the prompt's elements are bindPasswordPrompt's.
export const PasswordPrompt = memo(function PasswordPrompt() {
  const store = usePageStore();
  const drawn = useRef<HTMLDivElement>(null);
  useLayoutEffect(() => bindPasswordPrompt(drawn.current!, store), [store]);

  return (
    <div ref={drawn} className="password-prompt">
      <PasswordPopup
        title={t('popup.password.titre')}
        message={t('popup.password.message')}
        leave={{ text: t('popup.quitter') }}
        ok={{ text: t('popup.ok') }}
        okDisabled
      />
    </div>
  );
});
