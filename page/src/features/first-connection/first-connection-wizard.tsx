// "Première connexion": tries the payment terminal with the stored parameters, offers to keep or
// clear them, then asks for the new administration password.

import { useEffect, useRef, useState } from 'react';
import { Popup, PopupButtons, PopupMessage, PopupWaiting } from '../../components/popup';
import type { FirstConnectionTestState } from '../../lib/progress-states';
import { usePage } from '../../lib/state/page-store-context';
import { testTerminal } from '../../lib/terminal-test';
import { CreatePasswordStep } from './create-password-step';
import { t } from '../../lib/i18n/first-screen';

export function FirstConnectionWizard() {
  const { urlNepting, codeMarchandNepting, ipTpe, setUrlNepting, setCodeMarchandNepting, setIpTpe } = usePage(
    'urlNepting', 'codeMarchandNepting', 'ipTpe', 'setUrlNepting', 'setCodeMarchandNepting', 'setIpTpe',
  );
  const [test, setTest] = useState<FirstConnectionTestState>('EN_COURS');
  const [profil, setProfil] = useState('');
  const [passwordStep, setPasswordStep] = useState(false);

  // The terminal test runs once per showing, even if the effect is run twice.
  const testStarted = useRef(false);
  useEffect(() => {
    if (testStarted.current) return;
    testStarted.current = true;
    testTerminal({ urlNepting, codeMarchandNepting, ipTpe }).then(
      (label) => {
        setProfil(label);
        setTest('REUSSI');
      },
      (failure) => {
        console.error(failure);
        setTest('ECHEC');
      },
    );
  }, [urlNepting, codeMarchandNepting, ipTpe]);

  const clearTerminalAndGoOn = () => {
    setIpTpe('');
    setCodeMarchandNepting('');
    setUrlNepting('');
    setPasswordStep(true);
  };

  if (passwordStep) return <CreatePasswordStep />;

  return (
    <Popup title={t('popup.firstconnection.titre')}>
      {test === 'EN_COURS' && <PopupWaiting text={t('popup.firstconnection.encours')} />}
      {test === 'REUSSI' && (
        <>
          <PopupMessage tone="reussi" text={t('popup.firstconnection.reussi', { profil })} />
          <PopupButtons>
            <button type="button" className="popup-leave" onClick={() => setPasswordStep(true)}>
              {t('popup.firstconnection.conserver')}
            </button>
            <button type="button" className="popup-return" onClick={clearTerminalAndGoOn}>
              {t('popup.firstconnection.reinitialiser')}
            </button>
          </PopupButtons>
        </>
      )}
      {test === 'ECHEC' && (
        <>
          <PopupMessage tone="echec" text={t('popup.firstconnection.echec')} />
          <PopupButtons>
            <button type="button" className="popup-return" onClick={clearTerminalAndGoOn}>
              {t('popup.ok')}
            </button>
          </PopupButtons>
        </>
      )}
    </Popup>
  );
}
