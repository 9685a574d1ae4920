// The kiosk texts editor, in place of every other screen while it is open.

import { TextsEditor } from '../../features/texts-editor/texts-editor';

export function TextsEditorScreen() {
  return <TextsEditor />;
}
