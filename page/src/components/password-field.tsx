// The masked input of the password popups, labelled by the popup's message.

import TextField from '@mui/material/TextField';

export function PasswordField({ value, onChange, labelledBy }: { value: string; onChange: (text: string) => void; labelledBy: string }) {
  return (
    <div className="popup-text-input">
      <TextField
        type="password"
        fullWidth
        size="small"
        value={value}
        onChange={(event) => onChange(event.target.value)}
        slotProps={{ htmlInput: { 'aria-labelledby': labelledBy, autoComplete: 'off' } }}
      />
    </div>
  );
}
