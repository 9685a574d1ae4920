// The payment terminal test, as "Tester le TPE" and the first connection both run it: the payment
// link as it stands in the page. A value the record lacked goes as the empty text its field shows,
// so the user meets the terminal's own failure rather than an argument error.

import { callCommand } from './call-command';
import type { PageValues } from './page-store';

export type PaymentLink = Pick<PageValues, 'urlNepting' | 'codeMarchandNepting' | 'ipTpe'>;

/** The merchant label the terminal side accepted the kiosk under; fails with the failure text. */
export function testTerminal({ urlNepting, codeMarchandNepting, ipTpe }: PaymentLink): Promise<string> {
  return callCommand('test_tpe', { urlNepting: urlNepting ?? '', merchantCode: codeMarchandNepting ?? '', ipTpe: ipTpe ?? '' });
}
