// "Connexion": asks for the administration password at every start.

import { useId, useState } from 'react';
import { Popup, PopupButtons } from '../../components/popup';
import { PasswordField } from '../../components/password-field';
import { checkPassword } from '../../lib/config-service';
import { quit } from '../../lib/quit';
import { usePage } from '../../lib/state/page-store-context';
import { t } from '../../lib/i18n/first-screen';
import { useOneAtATime } from '../../lib/use-one-at-a-time';

export function PasswordPrompt() {
  const { idConfig, setValidatePassword } = usePage('idConfig', 'setValidatePassword');
  const [password, setPassword] = useState('');
  const [refused, setRefused] = useState(false);
  const messageId = useId();

  // Without a record there is no identifier to check against.
  const { run: submit } = useOneAtATime(async () => {
    if (password === '' || idConfig === '') return;
    try {
      if (await checkPassword(idConfig, password)) setValidatePassword(true);
      else setRefused(true);
    } catch (failure) {
      console.error(failure);
    }
  });

  return (
    <Popup title={t('popup.password.titre')}>
      <div className="popup-message">
        <p id={messageId}>{t(refused ? 'popup.password.erreur' : 'popup.password.message')}</p>
      </div>
      <PasswordField value={password} onChange={setPassword} labelledBy={messageId} />
      <PopupButtons>
        <button type="button" className="popup-return" onClick={quit}>
          {t('popup.quitter')}
        </button>
        <button
          type="button"
          className={password === '' ? 'popup-leave popup-disabled' : 'popup-leave'}
          disabled={password === ''}
          onClick={submit}
        >
          {t('popup.ok')}
        </button>
      </PopupButtons>
    </Popup>
  );
}
