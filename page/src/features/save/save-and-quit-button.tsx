// "Sauvegarder et quitter": requests the save; the popup reports it while it is open.

import { useTranslation } from 'react-i18next';
import SaveIcon from '@mui/icons-material/Save';
import { ActionButton } from '../../components/action-button';
import { usePage } from '../../lib/state/page-store-context';
import { SavePopup } from './save-popup';

export function SaveAndQuitButton() {
  const { t } = useTranslation();
  const { loading, save } = usePage('loading', 'save');
  return (
    <>
      <ActionButton icon={<SaveIcon />} label={t('preview.sauvegarderconfiguration')} onClick={save} />
      {loading && <SavePopup />}
    </>
  );
}
