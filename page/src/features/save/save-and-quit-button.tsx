// "Sauvegarder et quitter": requests the save; the popup reports it while it is open.

import { useTranslation } from 'react-i18next';
import SaveIcon from '@mui/icons-material/Save';
import { ActionButton } from '../../components/action-button';
import { useAppState } from '../../lib/state/app-state-context';
import { SavePopup } from './save-popup';

export function SaveAndQuitButton() {
  const { t } = useTranslation();
  const { loading, setLoading } = useAppState();
  return (
    <>
      <ActionButton icon={<SaveIcon />} label={t('preview.sauvegarderconfiguration')} onClick={() => setLoading(true)} />
      {loading && <SavePopup />}
    </>
  );
}
