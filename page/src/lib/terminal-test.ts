// The payment terminal test, as "Tester le TPE" and the first connection both run it: the payment
// link as it stands in the page. A value the record lacked goes as the empty text its field shows,
// so the user meets the terminal's own failure rather than an argument error.

import { callCommand } from './call-command';
import type { PageStore, PageValues, TerminalTest, TerminalTestActions } from './page-store';
import { failureText } from './save-answer';

export type PaymentLink = Pick<PageValues, 'urlNepting' | 'codeMarchandNepting' | 'ipTpe'>;

/** The merchant label the terminal side accepted the kiosk under; fails with the failure text. */
export function testTerminal({ urlNepting, codeMarchandNepting, ipTpe }: PaymentLink): Promise<string> {
  return callCommand('test_tpe', { urlNepting: urlNepting ?? '', merchantCode: codeMarchandNepting ?? '', ipTpe: ipTpe ?? '' });
}

/**
 * "Tester le TPE" for the page's store: the test's progress lives there, so it outlives the screen
 * it was started from, and one test at a time runs whichever screen the press comes from.
 */
export function terminalTestActions(store: PageStore): TerminalTestActions {
  const update = (change: Partial<TerminalTest>) => store.setState({ terminalTest: { ...store.getState().terminalTest, ...change } });
  return {
    startTerminalTest: () => {
      const current = store.getState();
      if (current.terminalTest.underWay) return;
      update({ underWay: true, state: 'EN_COURS' });
      testTerminal(current).then(
        (label) => update({ profil: label, state: 'REUSSI' }),
        (failure) => {
          console.error(failure);
          update({ error: failureText(failure), state: 'ECHEC' });
        },
      );
    },
    closeTerminalTest: () => update({ underWay: false }),
  };
}
