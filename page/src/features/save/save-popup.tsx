// "Sauvegarde de la configuration": follows the save request until the service answers.

import { useTranslation } from 'react-i18next';
import { Popup, PopupButtons, PopupWaiting } from '../../components/popup';
import { PopupStatus } from '../../components/popup-status';
import { quit } from '../../lib/quit';
import { useAppState, useSaveActions } from '../../lib/state/page-hooks';

export function SavePopup() {
  const { t } = useTranslation();
  const { stateSave, error } = useAppState();
  const { closeSave } = useSaveActions();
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
          <PopupStatus tone="reussi" text={t('popup.closeapp.reussi')} />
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
          <PopupStatus tone="echec" text={t('popup.closeapp.echec')}>
            <p>{error}</p>
          </PopupStatus>
          <PopupButtons>{back}</PopupButtons>
        </>
      )}
    </Popup>
  );
}
