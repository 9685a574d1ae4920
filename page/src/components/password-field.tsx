// The masked input of the password popups, labelled by the popup's message: a plain input drawn
// like the toolkit's small outlined field, so the password popups need no component toolkit.

// `masked` false: a code to read back while typing it (the installation's setup code).
export function PasswordField({ value, onChange, labelledBy, masked = true }: { value: string; onChange: (text: string) => void; labelledBy: string; masked?: boolean }) {
  return (
    <div className="popup-text-input">
      <input
        type={masked ? 'password' : 'text'}
        className="popup-password"
        value={value}
        onChange={(event) => onChange(event.target.value)}
        aria-labelledby={labelledBy}
        autoComplete="off"
      />
    </div>
  );
}
