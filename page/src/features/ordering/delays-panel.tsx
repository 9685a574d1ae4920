// The kiosk's two delays, in whole seconds, each changed one second at a time.

import { useId } from 'react';
import { useTranslation } from 'react-i18next';
import AccessTimeIcon from '@mui/icons-material/AccessTime';
import { SectionTitle } from '../../components/section-title';
import { DELAY_BOUNDS } from '../../lib/configuration-record';
import { usePage } from '../../lib/state/page-store-context';
import { NumberStepper } from './number-stepper';

// Shown when the record holds no delay; nothing is stored until a press.
export const POPUP_DELAY_FALLBACK = 15;
export const INACTIVITY_DELAY_FALLBACK = 120;

function Delay({ title, unit, lowerLabel, raiseLabel, value, fallback, bounds, onChange }: {
  title: string;
  unit: string;
  lowerLabel: string;
  raiseLabel: string;
  value: unknown;
  fallback: number;
  bounds: { minimum: number; maximum: number };
  onChange: (seconds: number) => void;
}) {
  const titleId = useId();
  return (
    <div className="delai-container">
      <SectionTitle id={titleId} text={title} icon={<AccessTimeIcon />} />
      <div className="delai-timer">
        <NumberStepper
          number={typeof value === 'number' && Number.isFinite(value) ? value : fallback}
          setNumber={onChange}
          minValue={bounds.minimum}
          maxValue={bounds.maximum}
          labelledBy={titleId}
          lowerLabel={lowerLabel}
          raiseLabel={raiseLabel}
        />
        <span>{unit}</span>
      </div>
    </div>
  );
}

export function DelaysPanel() {
  const { t } = useTranslation();
  const { delaiPopUp, setDelaiPopUp, delai, setDelai } = usePage('delaiPopUp', 'setDelaiPopUp', 'delai', 'setDelai');
  return (
    <div className="delais-container">
      <Delay
        title={t('configuration.parametresrestaurant.delaipopup.delai')}
        unit={t('configuration.parametresrestaurant.delaipopup.secondes')}
        lowerLabel={t('configuration.parametresrestaurant.delaipopup.diminuer')}
        raiseLabel={t('configuration.parametresrestaurant.delaipopup.augmenter')}
        value={delaiPopUp}
        fallback={POPUP_DELAY_FALLBACK}
        bounds={DELAY_BOUNDS.delaiPopUp}
        onChange={setDelaiPopUp}
      />
      <Delay
        title={t('configuration.parametresrestaurant.delairestaurant.delai')}
        unit={t('configuration.parametresrestaurant.delairestaurant.secondes')}
        lowerLabel={t('configuration.parametresrestaurant.delairestaurant.diminuer')}
        raiseLabel={t('configuration.parametresrestaurant.delairestaurant.augmenter')}
        value={delai}
        fallback={INACTIVITY_DELAY_FALLBACK}
        bounds={DELAY_BOUNDS.delai}
        onChange={setDelai}
      />
    </div>
  );
}
