// One kiosk text's field. Memoised on its own text: a keystroke redraws only the field typed in,
// not the 60 others.

import { memo } from 'react';
import EditIcon from '@mui/icons-material/Edit';
import { UnderlinedTextField } from '../../components/underlined-text-field';

export interface KioskTextFieldProps {
  path: string;
  label: string;
  text: string;
  /** Stable across renders, or the memo is lost. */
  onEdit: (path: string, text: string) => void;
}

export const KioskTextField = memo(function KioskTextField({ path, label, text, onEdit }: KioskTextFieldProps) {
  return (
    <UnderlinedTextField className="traduction-field" label={label} value={text} icon={<EditIcon />} onChange={(typed) => onEdit(path, typed)} />
  );
});
