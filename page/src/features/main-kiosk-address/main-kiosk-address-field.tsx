// Secondary kiosk: where the main kiosk's web service is, to take its programming and layout from.
// Drawn from the parts an outlined TextField is made of, without its select and menu machinery.

import { useId } from 'react';
import { useTranslation } from 'react-i18next';
import FormControl from '@mui/material/FormControl';
import InputAdornment from '@mui/material/InputAdornment';
import InputLabel from '@mui/material/InputLabel';
import OutlinedInput from '@mui/material/OutlinedInput';
import LanguageIcon from '@mui/icons-material/Language';
import { usePage } from '../../lib/state/page-store-context';

export function MainKioskAddressField() {
  const { t } = useTranslation();
  const { urlWsPrincipal, setUrlWsPrincipal } = usePage('urlWsPrincipal', 'setUrlWsPrincipal');
  const id = useId();
  const label = t('preview.parametres.webserviceprincipal');
  return (
    <FormControl variant="outlined" margin="normal" fullWidth>
      <InputLabel htmlFor={id} id={`${id}-label`}>
        {label}
      </InputLabel>
      <OutlinedInput
        id={id}
        label={label}
        fullWidth
        value={urlWsPrincipal ?? ''}
        onChange={(event) => setUrlWsPrincipal(event.target.value)}
        startAdornment={
          <InputAdornment position="start">
            <LanguageIcon />
          </InputAdornment>
        }
      />
    </FormControl>
  );
}
