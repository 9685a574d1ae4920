// The shape the password popups share (the start's prompt, the password of the first connection,
// the one a save asks for once its session has ended): a title, a message that names the field,
// the masked field, then a way out and OK, which shows a circle while its task runs.

import { useId, type ReactNode } from 'react';
import { PasswordField } from './password-field';
import { Popup, PopupButtons } from './popup';
import { ProgressCircle } from './progress-circle';

export interface PopupButton {
  text: string;
  /** Absent for buttons whose behaviour plain DOM code binds (the prompt's). */
  onClick?: () => void;
}

export function PasswordPopup({
  title,
  message,
  password,
  onPasswordChange,
  leave,
  ok,
  okDisabled,
  okBusy,
  children,
}: {
  title: string;
  message: string;
  /** The field's text; without `onPasswordChange` the field keeps what is typed itself. */
  password?: string;
  onPasswordChange?: (text: string) => void;
  /** "Quitter" or "Retour", before OK; some popups offer no way out. */
  leave?: PopupButton;
  ok: PopupButton;
  okDisabled: boolean;
  /** OK's task is under way; absent where OK's task is not React's to show. */
  okBusy?: boolean;
  /** More fields, between the password and the buttons. */
  children?: ReactNode;
}) {
  const messageId = useId();
  return (
    <Popup title={title}>
      <div className="popup-message">
        <p id={messageId}>{message}</p>
      </div>
      <PasswordField value={password} onChange={onPasswordChange} labelledBy={messageId} />
      {children}
      <PopupButtons>
        {leave && (
          <button type="button" className="popup-return" onClick={leave.onClick}>
            {leave.text}
          </button>
        )}
        <button
          type="button"
          className={okDisabled ? 'popup-leave popup-disabled' : 'popup-leave'}
          disabled={okDisabled}
          aria-busy={okBusy}
          onClick={ok.onClick}
        >
          {okBusy ? <ProgressCircle size={20} light label={ok.text} /> : ok.text}
        </button>
      </PopupButtons>
    </Popup>
  );
}
