// The masked input of the password popups, labelled by the popup's message: a plain input drawn
// like the toolkit's small outlined field, so the password popups need no component toolkit.

import { useEffect, useRef, type ChangeEvent } from 'react';

// Without `onChange` the input keeps what is typed itself: the prompt's, read by plain DOM code.
// `masked` false: a code to read back while typing it (the installation's setup code).
// `focusOnShow`: takes the keyboard when it appears, as the next thing to type.
export function PasswordField({
  value,
  onChange,
  labelledBy,
  masked = true,
  focusOnShow = false,
}: {
  value?: string;
  onChange?: (text: string) => void;
  labelledBy: string;
  masked?: boolean;
  focusOnShow?: boolean;
}) {
  const input = useRef<HTMLInputElement>(null);
  useEffect(() => {
    if (focusOnShow) input.current?.focus();
  }, [focusOnShow]);
  const text = onChange ? { value, onChange: (event: ChangeEvent<HTMLInputElement>) => onChange(event.target.value) } : { defaultValue: '' };
  return (
    <div className="popup-text-input">
      <input
        ref={input}
        type={masked ? 'password' : 'text'}
        className="popup-password"
        {...text}
        aria-labelledby={labelledBy}
        autoComplete="off"
      />
    </div>
  );
}
