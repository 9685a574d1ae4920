// "Tester le TPE": one test at a time, from the press until "OK" closes its popup.

import { useRef, useState } from 'react';
import type { TestState } from '../../lib/progress-states';
import { failureText } from '../../lib/save-answer';
import { useAppState } from '../../lib/state/page-hooks';
import { testTerminal } from '../../lib/terminal-test';

export interface TerminalTest {
  /** True from the press until "OK": the status popup is shown meanwhile. */
  underWay: boolean;
  state: TestState;
  profil: string;
  error: string;
  start: () => void;
  close: () => void;
}

export function useTerminalTest(): TerminalTest {
  const { urlNepting, codeMarchandNepting, ipTpe } = useAppState();
  const [underWay, setUnderWay] = useState(false);
  const [state, setState] = useState<TestState>('EN_COURS');
  const [profil, setProfil] = useState('');
  const [error, setError] = useState('');
  // Checked synchronously, so two presses before the next render still start one test.
  const running = useRef(false);

  const start = () => {
    if (running.current) return;
    running.current = true;
    setState('EN_COURS');
    setUnderWay(true);
    // The values on screen, saved or not.
    testTerminal({ urlNepting, codeMarchandNepting, ipTpe }).then(
      (label) => {
        setProfil(label);
        setState('REUSSI');
      },
      (failure) => {
        console.error(failure);
        setError(failureText(failure));
        setState('ECHEC');
      },
    );
  };

  const close = () => {
    running.current = false;
    setUnderWay(false);
  };

  return { underWay, state, profil, error, start, close };
}
