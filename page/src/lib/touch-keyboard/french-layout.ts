// The keyboard's French AZERTY layout for simple-keyboard: digits, the accented letters French
// writes, the letters, and the signs the settings take (addresses, e-mails, prices). Shift gives
// the capitals, accented ones included. Enter is there only where it acts (a text area).

import { t } from '../i18n/first-screen';

export const SHIFT = '{shift}';
export const BACKSPACE = '{bksp}';
export const SPACE = '{space}';
export const ENTER = '{enter}';
export const HIDE = '{hide}';

const DIGITS = '1 2 3 4 5 6 7 8 9 0';
const ACCENTS = 'à â é è ê ë î ï ô ù û ç';
const SIGNS = "@ . - _ / : # , ' ( ) €";
const LETTER_ROWS = ['a z e r t y u i o p', 'q s d f g h j k l m', 'w x c v b n'];

export type LayoutName = 'default' | 'shift';

/** The rows of each layout name, each row's keys separated by spaces (simple-keyboard's form). */
export function frenchLayout({ enter }: { enter: boolean }): Record<LayoutName, string[]> {
  const rows = (letters: (row: string) => string) => [
    `${DIGITS} ${BACKSPACE}`,
    letters(ACCENTS),
    letters(LETTER_ROWS[0]),
    enter ? `${letters(LETTER_ROWS[1])} ${ENTER}` : letters(LETTER_ROWS[1]),
    `${SHIFT} ${letters(LETTER_ROWS[2])} ${SHIFT}`,
    SIGNS,
    `${HIDE} ${SPACE}`,
  ];
  return { default: rows((row) => row), shift: rows((row) => row.toUpperCase()) };
}

/** What the function keys show. */
export function keyLabels(): Record<string, string> {
  return {
    [SHIFT]: t('clavier.majuscule'),
    [BACKSPACE]: t('clavier.effacer'),
    [SPACE]: t('clavier.espace'),
    [ENTER]: t('clavier.entree'),
    [HIDE]: t('clavier.masquer'),
  };
}

/** The text a key types, or null for a function key. */
export function typedText(button: string): string | null {
  if (button === SPACE) return ' ';
  if (button === ENTER) return '\n';
  return button.length > 1 && button.startsWith('{') && button.endsWith('}') ? null : button;
}
