// The masked input of the password popups, labelled by the popup's message: a plain input drawn
// like the toolkit's small outlined field, so the first screen needs no component toolkit.

import { useLayoutEffect, useRef } from 'react';

export function PasswordField({ value, onChange, labelledBy }: { value: string; onChange: (text: string) => void; labelledBy: string }) {
  const input = useRef<HTMLInputElement>(null);
  // The prompt arrives as markup with the document: what was typed before the script took it
  // over is in the input, not yet in the state.
  useLayoutEffect(() => {
    const typed = input.current?.value ?? '';
    if (typed !== value) onChange(typed);
    // Once, when the input is taken over.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, []);
  return (
    <div className="popup-text-input">
      <input
        ref={input}
        type="password"
        className="popup-password"
        value={value}
        onChange={(event) => onChange(event.target.value)}
        aria-labelledby={labelledBy}
        autoComplete="off"
      />
    </div>
  );
}
