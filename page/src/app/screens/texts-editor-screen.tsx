// Stands in for the kiosk texts editor until it is built; the return button closes it.

// The translation library comes with the screens behind the password (the first screen needs none).
import '../../lib/i18n';
import { useTranslation } from 'react-i18next';
import KeyboardArrowDownIcon from '@mui/icons-material/KeyboardArrowDown';
import { PanelPlaceholder } from '../../components/panel-placeholder';
import { useTextsEditor } from '../../lib/state/texts-editor-context';

export function TextsEditorScreen() {
  const { t } = useTranslation();
  const { setOpenTraduction } = useTextsEditor();
  return (
    <div className="traduction-container">
      <PanelPlaceholder name="TextsEditor" className="placeholder-fill" />
      <button type="button" className="traduction-return" aria-label={t('popup.retour')} onClick={() => setOpenTraduction(false)}>
        <KeyboardArrowDownIcon />
      </button>
    </div>
  );
}
