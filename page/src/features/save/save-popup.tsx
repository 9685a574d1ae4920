// "Sauvegarde de la configuration": follows the save request until the service answers.

import { useTranslation } from 'react-i18next';
import { Popup, PopupButtons, PopupWaiting } from '../../components/popup';
import { OutcomeMessage } from '../../components/outcome-message';
import { quit } from '../../lib/quit';
import { usePage } from '../../lib/state/page-store-context';
import { SessionPasswordPopup } from './session-password-popup';

export function SavePopup() {
  const { t } = useTranslation();
  const { stateSave, error, closeSave, saveNeedsPassword } = usePage('stateSave', 'error', 'closeSave', 'saveNeedsPassword');
  if (saveNeedsPassword) return <SessionPasswordPopup />;
  const back = (
    <button type="button" className="popup-return" onClick={closeSave}>
      {t('popup.retour')}
    </button>
  );
  return (
    <Popup title={t('popup.closeapp.titre')}>
      {stateSave === 'EN_COURS' && <PopupWaiting text={t('popup.closeapp.encours')} />}
      {stateSave === 'REUSSI' && (
        <>
          <OutcomeMessage tone="reussi" text={t('popup.closeapp.reussi')} />
          <PopupButtons>
            <button type="button" className="popup-leave" onClick={quit}>
              {t('popup.quitter')}
            </button>
            {back}
          </PopupButtons>
        </>
      )}
      {stateSave === 'ECHEC' && (
        <>
          <OutcomeMessage tone="echec" text={t('popup.closeapp.echec')}>
            <p>{error}</p>
          </OutcomeMessage>
          <PopupButtons>{back}</PopupButtons>
        </>
      )}
    </Popup>
  );
}
