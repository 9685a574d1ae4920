// The kiosk's main and secondary fonts, each chosen from a drop-down list of font keys.

import { useId } from 'react';
import { useTranslation } from 'react-i18next';
import FontDownloadIcon from '@mui/icons-material/FontDownload';
import FormControl from '@mui/material/FormControl';
import InputAdornment from '@mui/material/InputAdornment';
import InputLabel from '@mui/material/InputLabel';
import OutlinedInput from '@mui/material/OutlinedInput';
import NativeSelect from '@mui/material/NativeSelect';
import { usePage } from '../../lib/state/page-store-context';
import { MAIN_FONTS, SECONDARY_FONTS, shownFont, type FontChoice } from './font-choices';
import '../../components/panel-layout.css';
import './fonts-panel.css';

// The system's own drop-down list inside an outlined field: the menu machinery of a drawn list
// would weigh more than all the rest of the panels.
function FontSelect({ label, stored, offered, onChoose }: { label: string; stored: unknown; offered: readonly FontChoice[]; onChoose: (key: string) => void }) {
  const id = useId();
  const shown = shownFont(stored, offered);
  return (
    <FormControl className="font-select" variant="outlined">
      {/* A list always shows a value (or a deliberate blank): its label stays above it. */}
      <InputLabel htmlFor={id} shrink>
        {label}
      </InputLabel>
      <NativeSelect
        id={id}
        value={shown}
        onChange={(event) => onChoose(event.target.value)}
        input={
          <OutlinedInput
            label={label}
            notched
            startAdornment={
              <InputAdornment position="start">
                <FontDownloadIcon />
              </InputAdornment>
            }
          />
        }
      >
        {/* A stored key this list does not offer shows an empty field, not the first entry. */}
        {shown === '' && <option value="" disabled hidden />}
        {offered.map((choice) => (
          <option key={choice.key} value={choice.key}>
            {choice.shownAs}
          </option>
        ))}
      </NativeSelect>
    </FormControl>
  );
}

export function FontsPanel() {
  const { t } = useTranslation();
  const { policePrincipale, setPolicePrincipale, policeSecondaire, setPoliceSecondaire } = usePage(
    'policePrincipale', 'setPolicePrincipale', 'policeSecondaire', 'setPoliceSecondaire',
  );
  return (
    <section className="panel panel-fill font-container">
      <div className="font-fonts">
        <FontSelect label={t('configuration.fontrestaurant.policeprincipale')} stored={policePrincipale} offered={MAIN_FONTS} onChoose={setPolicePrincipale} />
        <FontSelect label={t('configuration.fontrestaurant.policesecondaire')} stored={policeSecondaire} offered={SECONDARY_FONTS} onChoose={setPoliceSecondaire} />
      </div>
    </section>
  );
}
