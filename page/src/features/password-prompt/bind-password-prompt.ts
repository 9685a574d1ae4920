// What the "Connexion" prompt does, on its elements as drawn: plain DOM code, so that the prompt
// written into the document answers as soon as the page's first small script has run, long
// before React and the screens behind the password are loaded. The input holds what was typed.

import { checkPassword } from '../../lib/config-service';
import { t } from '../../lib/i18n/first-screen';
import type { PageStore } from '../../lib/page-store';
import { quit } from '../../lib/quit';

/** Gives the prompt drawn in `popup` its behaviour; the function returned takes it away again. */
export function bindPasswordPrompt(popup: Element, store: PageStore): () => void {
  const input = popup.querySelector<HTMLInputElement>('input.popup-password');
  const message = popup.querySelector('.popup-message p');
  const quitButton = popup.querySelector<HTMLButtonElement>('button.popup-return');
  const ok = popup.querySelector<HTMLButtonElement>('button.popup-leave');
  if (!input || !message || !quitButton || !ok) throw new Error('the password prompt is not drawn as expected');

  const showTyped = () => {
    const empty = input.value === '';
    ok.disabled = empty;
    ok.classList.toggle('popup-disabled', empty);
  };
  // One check at a time: presses while one is under way do nothing.
  let checking = false;
  const submit = () => {
    const password = input.value;
    // Without a record there is no identifier to check against.
    const { idConfig } = store.getState();
    if (checking || password === '' || idConfig === '') return;
    checking = true;
    checkPassword(idConfig, password)
      .then((accepted) => {
        if (accepted) store.getState().setValidatePassword(true);
        else message.textContent = t('popup.password.erreur');
      })
      .catch((failure) => console.error(failure))
      .finally(() => {
        checking = false;
      });
  };

  input.addEventListener('input', showTyped);
  ok.addEventListener('click', submit);
  quitButton.addEventListener('click', quit);
  // What was typed before the script ran is in the input already.
  showTyped();
  return () => {
    input.removeEventListener('input', showTyped);
    ok.removeEventListener('click', submit);
    quitButton.removeEventListener('click', quit);
  };
}
