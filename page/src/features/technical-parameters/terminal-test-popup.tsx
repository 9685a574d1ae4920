// The terminal test's popup, over whatever screen is shown, from the press until "OK".

import { StatusPopup } from '../../components/status-popup';
import { usePage } from '../../lib/state/page-store-context';

export function TerminalTestPopup() {
  const { terminalTest, closeTerminalTest } = usePage('terminalTest', 'closeTerminalTest');
  if (!terminalTest.underWay) return null;
  return <StatusPopup typePopup="testtpe" state={terminalTest.state} message={terminalTest.error} label={terminalTest.profil} handler={closeTerminalTest} />;
}
