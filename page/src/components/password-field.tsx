// The masked input of the password popups, labelled by the popup's message: a plain input drawn
// like the toolkit's small outlined field, so the password popups need no component toolkit.

export function PasswordField({ value, onChange, labelledBy }: { value: string; onChange: (text: string) => void; labelledBy: string }) {
  return (
    <div className="popup-text-input">
      <input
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
