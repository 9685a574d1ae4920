// The kiosk texts editor, in place of every other screen while it is open; a terminal test
// started before it stays shown over it.

// The translation library comes with the screens behind the password (the first screen needs none).
import '../../lib/i18n';
import { TerminalTestPopup } from '../../features/technical-parameters/terminal-test-popup';
import { TextsEditor } from '../../features/texts-editor/texts-editor';

export function TextsEditorScreen() {
  return (
    <>
      <TextsEditor />
      <TerminalTestPopup />
    </>
  );
}
