// The kiosk texts editor, in place of every other screen while it is open.

// The translation library comes with the screens behind the password (the first screen needs none).
import '../../lib/i18n';
import { TextsEditor } from '../../features/texts-editor/texts-editor';

export function TextsEditorScreen() {
  return <TextsEditor />;
}
