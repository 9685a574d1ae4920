// A one-line text field of the underlined kind, its label above the text and an icon before it.
// Every keystroke hands over the whole text, untrimmed and unchecked.

import { useId, type ReactNode } from 'react';
import FormControl from '@mui/material/FormControl';
import Input from '@mui/material/Input';
import InputAdornment from '@mui/material/InputAdornment';
import InputLabel from '@mui/material/InputLabel';

interface IconTextFieldProps {
  label: string;
  icon: ReactNode;
  /** Shown only when it is a text: absent (or of the wrong kind) shows an empty field. */
  value: unknown;
  onChange: (text: string) => void;
  placeholder?: string;
  className?: string;
}

export function IconTextField({ label, icon, value, onChange, placeholder, className }: IconTextFieldProps) {
  const id = useId();
  return (
    <FormControl variant="standard" className={className}>
      <InputLabel htmlFor={id} shrink>
        {label}
      </InputLabel>
      <Input
        id={id}
        value={typeof value === 'string' ? value : ''}
        placeholder={placeholder}
        onChange={(event) => onChange(event.target.value)}
        startAdornment={<InputAdornment position="start">{icon}</InputAdornment>}
      />
    </FormControl>
  );
}
