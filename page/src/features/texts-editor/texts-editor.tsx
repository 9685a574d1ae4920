// "Traduction": every kiosk text in two columns of blocks. Each keystroke goes straight into the
// shared kiosk texts; leaving lists the empty texts, but never stops the user.

import { useCallback, useState } from 'react';
import { useTranslation } from 'react-i18next';
import KeyboardArrowDownIcon from '@mui/icons-material/KeyboardArrowDown';
import { StatusPopup } from '../../components/status-popup';
import { readKioskText, withKioskText } from '../../lib/kiosk-texts';
import { useAppState } from '../../lib/state/app-state-context';
import { useTextsEditor } from '../../lib/state/texts-editor-context';
import { emptyTextPaths, kioskTextLabel } from './empty-texts';
import { KioskTextField } from './kiosk-text-field';
import { LEFT_COLUMN, RIGHT_COLUMN, type KioskTextBlock } from './kiosk-text-blocks';
import './texts-editor.css';

function Block({ block, texts, onEdit }: { block: KioskTextBlock; texts: unknown; onEdit: (path: string, text: string) => void }) {
  const { t } = useTranslation();
  const title = 'key' in block.title ? t(block.title.key) : block.title.text;
  return (
    <section className="traduction-block" aria-label={title}>
      <h2 className="traduction-title">{title}</h2>
      {block.paths.map((path) => (
        <KioskTextField key={path} path={path} label={kioskTextLabel(t, path)} text={readKioskText(texts, path)} onEdit={onEdit} />
      ))}
    </section>
  );
}

export function TextsEditor() {
  const { t } = useTranslation();
  const { traduction, setTraduction } = useAppState();
  const { setOpenTraduction } = useTextsEditor();
  // The warning's message while it is shown; hidden again at every opening of the editor.
  const [warning, setWarning] = useState<string | null>(null);

  // Built on the latest texts, not on the ones of this render: two quick keystrokes both count.
  const edit = useCallback((path: string, text: string) => setTraduction((current: unknown) => withKioskText(current, path, text)), [setTraduction]);

  const leave = () => {
    const empty = emptyTextPaths(traduction);
    if (empty.length === 0) setOpenTraduction(false);
    else setWarning(empty.map((path) => kioskTextLabel(t, path)).join(', '));
  };

  return (
    <>
      <div className="traduction-container">
        {[LEFT_COLUMN, RIGHT_COLUMN].map((column, index) => (
          <div className="traduction-column" key={index}>
            {column.map((block) => (
              <Block key={block.paths[0]} block={block} texts={traduction} onEdit={edit} />
            ))}
          </div>
        ))}
      </div>
      <button type="button" className="traduction-return" aria-label={t('popup.retour')} onClick={leave}>
        <KeyboardArrowDownIcon />
      </button>
      {warning !== null && (
        <StatusPopup typePopup="traduction" state="AVERTISSEMENT" message={warning} label="" handler={setOpenTraduction} />
      )}
    </>
  );
}
