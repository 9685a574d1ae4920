// The kiosk's main and secondary fonts, each chosen from a drop-down list of font keys.

import { useId } from 'react';
import { useTranslation } from 'react-i18next';
import FontDownloadIcon from '@mui/icons-material/FontDownload';
import FormControl from '@mui/material/FormControl';
import InputAdornment from '@mui/material/InputAdornment';
import InputLabel from '@mui/material/InputLabel';
import MenuItem from '@mui/material/MenuItem';
import OutlinedInput from '@mui/material/OutlinedInput';
import Select from '@mui/material/Select';
import { useFonts } from '../../lib/state/fonts-context';
import { MAIN_FONTS, SECONDARY_FONTS, shownFont, type FontChoice } from './font-choices';
import './fonts-panel.css';

function FontSelect({ label, stored, offered, onChoose }: { label: string; stored: unknown; offered: readonly FontChoice[]; onChoose: (key: string) => void }) {
  const id = useId();
  return (
    <FormControl className="font-select" variant="outlined">
      <InputLabel id={`${id}-label`}>{label}</InputLabel>
      <Select
        labelId={`${id}-label`}
        value={shownFont(stored, offered)}
        onChange={(event) => onChoose(event.target.value)}
        input={
          <OutlinedInput
            label={label}
            startAdornment={
              <InputAdornment position="start">
                <FontDownloadIcon />
              </InputAdornment>
            }
          />
        }
      >
        {offered.map((choice) => (
          // Each entry is drawn in its own face, so the list shows what the kiosk will.
          <MenuItem key={choice.key} value={choice.key} style={{ fontFamily: `'${choice.key}'` }}>
            {choice.shownAs}
          </MenuItem>
        ))}
      </Select>
    </FormControl>
  );
}

export function FontsPanel() {
  const { t } = useTranslation();
  const { policePrincipale, setPolicePrincipale, policeSecondaire, setPoliceSecondaire } = useFonts();
  return (
    <section className="panel panel-fill font-container">
      <div className="font-fonts">
        <FontSelect label={t('configuration.fontrestaurant.policeprincipale')} stored={policePrincipale} offered={MAIN_FONTS} onChoose={setPolicePrincipale} />
        <FontSelect label={t('configuration.fontrestaurant.policesecondaire')} stored={policeSecondaire} offered={SECONDARY_FONTS} onChoose={setPoliceSecondaire} />
      </div>
    </section>
  );
}
