// The common popup frame: a titled box fixed at the window's centre, without backdrop.

import { useId, type ReactNode } from 'react';
import CircularProgress from '@mui/material/CircularProgress';
import CheckCircleIcon from '@mui/icons-material/CheckCircle';
import CancelIcon from '@mui/icons-material/Cancel';
import './popup.css';

export function Popup({ title, children }: { title: string; children: ReactNode }) {
  const titleId = useId();
  return (
    <div className="popup-container" role="dialog" aria-labelledby={titleId}>
      <h2 id={titleId} className="popup-titre">
        {title}
      </h2>
      {children}
    </div>
  );
}

export function PopupWaiting({ text }: { text: string }) {
  return (
    <div className="popup-message">
      <p>{text}</p>
      <CircularProgress size={30} aria-label={text} />
    </div>
  );
}

export type StatusTone = 'reussi' | 'echec' | 'avertissement';

/** A message in the colour of its outcome, with the outcome's large icon where it has one. */
export function PopupStatus({
  tone,
  text,
  icon = true,
  children,
}: {
  tone: StatusTone;
  text: string;
  icon?: boolean;
  children?: ReactNode;
}) {
  return (
    <div className="popup-message">
      {icon && tone === 'reussi' && <CheckCircleIcon className="popup-icon-reussi" sx={{ fontSize: 60 }} />}
      {icon && tone === 'echec' && <CancelIcon className="popup-icon-echec" sx={{ fontSize: 60 }} />}
      <p className={`popup-status-${tone}`}>{text}</p>
      {children}
    </div>
  );
}

export function PopupButtons({ children }: { children: ReactNode }) {
  return <div className="popup-bouton-container">{children}</div>;
}
