// "Sauvegarder et quitter": requests the save; the popup reports it while it is open.

import { useTranslation } from 'react-i18next';
import SaveIcon from '@mui/icons-material/Save';
import { ActionButton } from '../../components/action-button';
import { useAppState, useSaveActions } from '../../lib/state/page-hooks';
import { SavePopup } from './save-popup';

export function SaveAndQuitButton() {
  const { t } = useTranslation();
  const { loading } = useAppState();
  const { save } = useSaveActions();
  return (
    <>
      <ActionButton icon={<SaveIcon />} label={t('preview.sauvegarderconfiguration')} onClick={save} />
      {loading && <SavePopup />}
    </>
  );
}
