// The masked input of the password popups, labelled by the popup's message.
// The outlined input in its form control is what a label-less TextField draws, without pulling
// TextField's select and menu machinery into the first screen's script.

import FormControl from '@mui/material/FormControl';
import OutlinedInput from '@mui/material/OutlinedInput';

export function PasswordField({ value, onChange, labelledBy }: { value: string; onChange: (text: string) => void; labelledBy: string }) {
  return (
    <div className="popup-text-input">
      <FormControl fullWidth size="small">
        <OutlinedInput
          type="password"
          fullWidth
          value={value}
          onChange={(event) => onChange(event.target.value)}
          inputProps={{ 'aria-labelledby': labelledBy, autoComplete: 'off' }}
        />
      </FormControl>
    </div>
  );
}
