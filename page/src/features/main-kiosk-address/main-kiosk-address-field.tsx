// Secondary kiosk: where the main kiosk's web service is, to take its programming and layout from.

import { useTranslation } from 'react-i18next';
import InputAdornment from '@mui/material/InputAdornment';
import TextField from '@mui/material/TextField';
import LanguageIcon from '@mui/icons-material/Language';
import { useAppState } from '../../lib/state/app-state-context';

export function MainKioskAddressField() {
  const { t } = useTranslation();
  const { urlWsPrincipal, setUrlWsPrincipal } = useAppState();
  return (
    <TextField
      variant="outlined"
      margin="normal"
      fullWidth
      label={t('preview.parametres.webserviceprincipal')}
      value={urlWsPrincipal ?? ''}
      onChange={(event) => setUrlWsPrincipal(event.target.value)}
      slotProps={{
        input: {
          startAdornment: (
            <InputAdornment position="start">
              <LanguageIcon />
            </InputAdornment>
          ),
        },
      }}
    />
  );
}
