// The page's start, before React: the store, the record asked for, and the password prompt the
// document already shows, working at once. React and the screens behind the password are loaded
// at the prompt's first use and drawn once the password is accepted (or the record asks for the
// first connection): a kiosk left at the prompt holds none of them, and the password takes far
// longer to type than they take to load.

import { bindPasswordPrompt } from '../features/password-prompt/bind-password-prompt';
import { loadConfiguration } from '../lib/configuration-sync';
import { createPage } from '../lib/create-page';
import { onFirstUse } from '../lib/first-use';
import type { PageState, PageStore } from '../lib/page-store';
import { pageNeedsTouchKeyboard, watchTouchFocus } from '../lib/touch-keyboard/watch-touch';

type PageModule = typeof import('./show-page');

// A failed load (a busy machine, an update under way) is tried again this much later.
const RETRY_MS = 2000;

/** The prompt has been passed: the page behind it is shown. */
const promptPassed = (state: PageState) => state.validatePassword || state.firstConnection === true;

export function startPage(root: HTMLElement, loadModule: () => Promise<PageModule> = () => import('./show-page')): PageStore {
  const store = createPage();
  // Watched before the first use is, so that at a first touch its keyboard is already opening.
  const touch = pageNeedsTouchKeyboard() ? watchTouchFocus(() => import('../lib/touch-keyboard/touch-keyboard')) : undefined;

  let loading: Promise<PageModule> | undefined;
  const load = () =>
    (loading ??= loadModule()
      .then(async (module) => {
        await module.preloadScreens();
        return module;
      })
      .catch((failure: unknown) => {
        loading = undefined;
        throw failure;
      }));
  const show = () => {
    load().then(
      (module) => module.showPage(root, store),
      (failure: unknown) => {
        console.error(failure);
        setTimeout(show, RETRY_MS);
      },
    );
  };

  const prompt = root.querySelector('.password-prompt');
  if (prompt) {
    // The document holds the prompt's markup (written at build time): it answers as it stands.
    bindPasswordPrompt(prompt, store);
    // Running React's files holds the thread for a while: a keyboard the first touch opens is
    // painted before that.
    onFirstUse(() => {
      const keyboard = touch?.showing();
      void (keyboard ? keyboard.then(load) : load()).catch((failure: unknown) => console.error(failure));
    });
    const stop = store.subscribe((state) => {
      if (!promptPassed(state)) return;
      stop();
      show();
    });
  } else {
    // The development server sends an empty document: React draws everything.
    show();
  }
  loadConfiguration(store);
  return store;
}
