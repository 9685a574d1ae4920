// A popup's outcome message with the outcome's large icon where it has one (the save and test
// popups; the first screen's popups draw no icon and use PopupMessage alone).

import type { ReactNode } from 'react';
import CheckCircleIcon from '@mui/icons-material/CheckCircle';
import CancelIcon from '@mui/icons-material/Cancel';
import { PopupMessage, type StatusTone } from './popup';

export function OutcomeMessage({ tone, text, children }: { tone: StatusTone; text: string; children?: ReactNode }) {
  const icon =
    tone === 'reussi' ? (
      <CheckCircleIcon className="popup-icon-reussi" sx={{ fontSize: 60 }} />
    ) : tone === 'echec' ? (
      <CancelIcon className="popup-icon-echec" sx={{ fontSize: 60 }} />
    ) : undefined;
  return (
    <PopupMessage tone={tone} text={text} icon={icon}>
      {children}
    </PopupMessage>
  );
}
