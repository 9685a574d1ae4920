// The common popup frame: a titled box fixed at the window's centre, without backdrop.
// Plain elements only: the password popups are the first screen, drawn before any toolkit loads.

import { useId, type ReactNode } from 'react';
import { ProgressCircle } from './progress-circle';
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
      <ProgressCircle size={30} label={text} />
    </div>
  );
}

export type StatusTone = 'reussi' | 'echec' | 'avertissement';

/** A message in the colour of its outcome, after the outcome's icon when one is given. */
export function PopupMessage({
  tone,
  text,
  icon,
  children,
}: {
  tone: StatusTone;
  text: string;
  icon?: ReactNode;
  children?: ReactNode;
}) {
  return (
    <div className="popup-message">
      {icon}
      <p className={`popup-status-${tone}`}>{text}</p>
      {children}
    </div>
  );
}

export function PopupButtons({ children }: { children: ReactNode }) {
  return <div className="popup-bouton-container">{children}</div>;
}
