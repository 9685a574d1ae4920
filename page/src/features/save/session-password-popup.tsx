// Asked over the save when the service refused it because the session had ended: the password
// opens a new session and the same edits are sent again. "Retour" closes the save, keeping them.

import { useId, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { Popup, PopupButtons } from '../../components/popup';
import { PasswordField } from '../../components/password-field';
import { ProgressCircle } from '../../components/progress-circle';
import { checkPassword } from '../../lib/config-service';
import { usePage } from '../../lib/state/page-store-context';
import { useOneAtATime } from '../../lib/use-one-at-a-time';

export function SessionPasswordPopup() {
  const { t } = useTranslation();
  const { idConfig, saveAgain, closeSave } = usePage('idConfig', 'saveAgain', 'closeSave');
  const [password, setPassword] = useState('');
  const [refused, setRefused] = useState(false);
  const messageId = useId();

  const { run: submit, busy: checking } = useOneAtATime(async () => {
    if (password === '') return;
    try {
      if (await checkPassword(idConfig, password)) saveAgain();
      else setRefused(true);
    } catch (failure) {
      // Unreachable: the popup stays for another try.
      console.error(failure);
    }
  });

  return (
    <Popup title={t('popup.session.titre')}>
      <div className="popup-message">
        <p id={messageId}>{t(refused ? 'popup.password.erreur' : 'popup.session.message')}</p>
      </div>
      <PasswordField value={password} onChange={setPassword} labelledBy={messageId} />
      <PopupButtons>
        <button type="button" className="popup-return" onClick={closeSave}>
          {t('popup.retour')}
        </button>
        <button
          type="button"
          className={password === '' ? 'popup-leave popup-disabled' : 'popup-leave'}
          disabled={password === ''}
          aria-busy={checking}
          onClick={submit}
        >
          {checking ? <ProgressCircle size={20} light label={t('popup.ok')} /> : t('popup.ok')}
        </button>
      </PopupButtons>
    </Popup>
  );
}
