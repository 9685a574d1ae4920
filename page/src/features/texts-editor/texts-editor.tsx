// "Traduction": every kiosk text in two columns of blocks. Each keystroke goes straight into the
// shared kiosk texts; leaving lists the empty texts, but never stops the user.

import { useCallback, useMemo, useState } from 'react';
import type { TFunction } from 'i18next';
import { useTranslation } from 'react-i18next';
import KeyboardArrowDownIcon from '@mui/icons-material/KeyboardArrowDown';
import { StatusPopup } from '../../components/status-popup';
import { readKioskText, withKioskText } from '../../lib/kiosk-texts';
import { usePage } from '../../lib/state/page-store-context';
import { emptyTextPaths, kioskTextLabel } from './empty-texts';
import { KioskTextField } from './kiosk-text-field';
import { LEFT_COLUMN, RIGHT_COLUMN, type KioskTextBlock } from './kiosk-text-blocks';
import './texts-editor.css';

/** A block's title and its texts' labels, looked up once rather than at every keystroke. */
interface LabelledBlock {
  title: string;
  fields: { path: string; label: string }[];
}

function labelled(t: TFunction, block: KioskTextBlock): LabelledBlock {
  return {
    title: 'key' in block.title ? t(block.title.key) : block.title.text,
    fields: block.paths.map((path) => ({ path, label: kioskTextLabel(t, path) })),
  };
}

function Block({ block, texts, onEdit }: { block: LabelledBlock; texts: unknown; onEdit: (path: string, text: string) => void }) {
  return (
    <section className="traduction-block" aria-label={block.title}>
      <h2 className="traduction-title">{block.title}</h2>
      {block.fields.map(({ path, label }) => (
        <KioskTextField key={path} path={path} label={label} text={readKioskText(texts, path)} onEdit={onEdit} />
      ))}
    </section>
  );
}

export function TextsEditor() {
  const { t } = useTranslation();
  const columns = useMemo(() => [LEFT_COLUMN, RIGHT_COLUMN].map((column) => column.map((block) => labelled(t, block))), [t]);
  const { traduction, setTraduction, setOpenTraduction } = usePage('traduction', 'setTraduction', 'setOpenTraduction');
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
        {columns.map((column, index) => (
          <div className="traduction-column" key={index}>
            {column.map((block) => (
              <Block key={block.fields[0].path} block={block} texts={traduction} onEdit={edit} />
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
