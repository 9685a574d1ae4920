// A single-line underlined text field with an icon at its start and its label above, drawn from
// the parts a standard TextField is made of, without its select and menu machinery.

import { useId, type ReactNode } from 'react';
import FormControl from '@mui/material/FormControl';
import Input from '@mui/material/Input';
import InputAdornment from '@mui/material/InputAdornment';
import InputLabel from '@mui/material/InputLabel';

export interface UnderlinedTextFieldProps {
  label: string;
  value: string;
  /** Called with the field's whole text at each change. */
  onChange: (text: string) => void;
  icon: ReactNode;
  className?: string;
}

export function UnderlinedTextField({ label, value, onChange, icon, className }: UnderlinedTextFieldProps) {
  const id = useId();
  return (
    <FormControl variant="standard" margin="normal" fullWidth className={className}>
      <InputLabel htmlFor={id}>{label}</InputLabel>
      <Input
        id={id}
        value={value}
        onChange={(event) => onChange(event.target.value)}
        startAdornment={<InputAdornment position="start">{icon}</InputAdornment>}
      />
    </FormControl>
  );
}
