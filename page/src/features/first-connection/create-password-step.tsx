// Second step of the first connection: the new administration password, and the installation's
// one-time setup code when the service asks for it (it guards the first connection against
// other local users); a service that does not ask never sees a code field.

import { useId, useState } from 'react';
import { PasswordField } from '../../components/password-field';
import { PasswordPopup } from '../../components/password-popup';
import { createPassword } from '../../lib/config-service';
import { usePage } from '../../lib/state/page-store-context';
import { t } from '../../lib/i18n/first-screen';
import { useOneAtATime } from '../../lib/use-one-at-a-time';

export function CreatePasswordStep() {
  const { idConfig, setValidatePassword, setFirstConnection } = usePage('idConfig', 'setValidatePassword', 'setFirstConnection');
  const [password, setPassword] = useState('');
  // null until the service asks for the setup code.
  const [setupCode, setSetupCode] = useState<string | null>(null);
  const [codeRefused, setCodeRefused] = useState(false);
  const codeMessageId = useId();
  const incomplete = password === '' || setupCode === '';

  const { run: submit, busy: sending } = useOneAtATime(async () => {
    if (incomplete || idConfig === '') return;
    try {
      const outcome = await createPassword(idConfig, password, setupCode ?? undefined);
      if (outcome === 'created') {
        setValidatePassword(true);
        setFirstConnection(false);
      } else if (outcome === 'setup-code-needed') {
        setSetupCode((code) => code ?? '');
      } else if (setupCode !== null) {
        setCodeRefused(true);
      }
    } catch (failure) {
      // Refused or unreachable: the step stays open for another try.
      console.error(failure);
    }
  });

  return (
    <PasswordPopup
      title={t('popup.firstconnection.titre')}
      message={t('popup.firstconnection.password')}
      password={password}
      onPasswordChange={setPassword}
      ok={{ text: t('popup.ok'), onClick: submit }}
      okDisabled={incomplete}
      okBusy={sending}
    >
      {setupCode !== null && (
        <>
          <div className="popup-message">
            <p id={codeMessageId}>{t(codeRefused ? 'popup.firstconnection.codeerreur' : 'popup.firstconnection.code')}</p>
          </div>
          <PasswordField value={setupCode} onChange={setSetupCode} labelledBy={codeMessageId} masked={false} focusOnShow />
        </>
      )}
    </PasswordPopup>
  );
}
