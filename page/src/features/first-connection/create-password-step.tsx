// Second step of the first connection: the new administration password.

import { useId, useState } from 'react';
import { ProgressCircle } from '../../components/progress-circle';
import { Popup, PopupButtons } from '../../components/popup';
import { PasswordField } from '../../components/password-field';
import { createPassword } from '../../lib/config-service';
import { usePage } from '../../lib/state/page-store-context';
import { t } from '../../lib/i18n/first-screen';
import { useOneAtATime } from '../../lib/use-one-at-a-time';

export function CreatePasswordStep() {
  const { idConfig, setValidatePassword, setFirstConnection } = usePage('idConfig', 'setValidatePassword', 'setFirstConnection');
  const [password, setPassword] = useState('');
  const messageId = useId();

  const { run: submit, busy: sending } = useOneAtATime(async () => {
    if (password === '' || idConfig === '') return;
    try {
      if (await createPassword(idConfig, password)) {
        setValidatePassword(true);
        setFirstConnection(false);
      }
    } catch (failure) {
      // Refused or unreachable: the step stays open for another try.
      console.error(failure);
    }
  });

  return (
    <Popup title={t('popup.firstconnection.titre')}>
      <div className="popup-message">
        <p id={messageId}>{t('popup.firstconnection.password')}</p>
      </div>
      <PasswordField value={password} onChange={setPassword} labelledBy={messageId} />
      <PopupButtons>
        <button
          type="button"
          className={password === '' ? 'popup-leave popup-disabled' : 'popup-leave'}
          disabled={password === ''}
          aria-busy={sending}
          onClick={submit}
        >
          {sending ? <ProgressCircle size={20} light label={t('popup.ok')} /> : t('popup.ok')}
        </button>
      </PopupButtons>
    </Popup>
  );
}
