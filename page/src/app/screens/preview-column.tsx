// The right-hand column of the main screen: the kiosk preview, two panels and the two actions.

import { useTranslation } from 'react-i18next';
import SpellcheckIcon from '@mui/icons-material/Spellcheck';
import { ActionButton } from '../../components/action-button';
import { KioskMockup } from '../../features/kiosk-mockup/kiosk-mockup';
import { LegalInfoPanel } from '../../features/legal-info/legal-info-panel';
import { SaveAndQuitButton } from '../../features/save/save-and-quit-button';
import { TechnicalParametersPanel } from '../../features/technical-parameters/technical-parameters-panel';
import { usePage } from '../../lib/state/page-store-context';

export function PreviewColumn() {
  const { t } = useTranslation();
  const { setOpenTraduction } = usePage('setOpenTraduction');
  return (
    <div className="preview-container">
      <KioskMockup />
      <LegalInfoPanel />
      <TechnicalParametersPanel />
      <div className="preview-button-container">
        <ActionButton icon={<SpellcheckIcon />} label={t('preview.traduction')} onClick={() => setOpenTraduction(true)} />
        <SaveAndQuitButton />
      </div>
    </div>
  );
}
