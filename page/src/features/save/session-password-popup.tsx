// Asked over the save when the service refused it because the session had ended: the password
// opens a new session and the same edits are sent again. "Retour" closes the save, keeping them.

import { useState } from 'react';
import { useTranslation } from 'react-i18next';
import { PasswordPopup } from '../../components/password-popup';
import { checkPassword } from '../../lib/config-service';
import { usePage } from '../../lib/state/page-store-context';
import { useOneAtATime } from '../../lib/use-one-at-a-time';

export function SessionPasswordPopup() {
  const { t } = useTranslation();
  const { idConfig, saveAgain, closeSave } = usePage('idConfig', 'saveAgain', 'closeSave');
  const [password, setPassword] = useState('');
  const [refused, setRefused] = useState(false);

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
    <PasswordPopup
      title={t('popup.session.titre')}
      message={t(refused ? 'popup.password.erreur' : 'popup.session.message')}
      password={password}
      onPasswordChange={setPassword}
      leave={{ text: t('popup.retour'), onClick: closeSave }}
      ok={{ text: t('popup.ok'), onClick: submit }}
      okDisabled={password === ''}
      okBusy={checking}
    />
  );
}
