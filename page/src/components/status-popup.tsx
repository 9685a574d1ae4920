// The one generic status popup: the terminal test's outcome and the empty-texts warning.

import { useTranslation } from 'react-i18next';
import type { TestState } from '../lib/progress-states';
import { Popup, PopupButtons, PopupWaiting } from './popup';
import { OutcomeMessage } from './outcome-message';

export type { TestState };

export interface StatusPopupProps {
  /** Catalogue group of the texts, under `popup`. */
  typePopup: 'testtpe' | 'traduction';
  state: TestState;
  message: string;
  label: string;
  handler: (open: false) => void;
}

export function StatusPopup({ typePopup, state, message, label, handler }: StatusPopupProps) {
  const { t } = useTranslation();
  const text = (name: string) => t(`popup.${typePopup}.${name}`);
  return (
    <Popup title={text('titre')}>
      {state === 'EN_COURS' && <PopupWaiting text={text('encours')} />}
      {state === 'REUSSI' && (
        <OutcomeMessage tone="reussi" text={`${text('reussi')} ${t('popup.testtpe.profil', { label })}`} />
      )}
      {state === 'ECHEC' && (
        <OutcomeMessage tone="echec" text={text('echec')}>
          <p>{message}</p>
        </OutcomeMessage>
      )}
      {state === 'AVERTISSEMENT' && (
        <OutcomeMessage tone="avertissement" text={text('echec')}>
          <p>{message}</p>
        </OutcomeMessage>
      )}
      {state !== 'EN_COURS' && (
        <PopupButtons>
          <button type="button" className="popup-bouton" onClick={() => handler(false)}>
            {t('popup.ok')}
          </button>
        </PopupButtons>
      )}
    </Popup>
  );
}
