// What the image buttons do, as the page store's actions: each step waits for the native side's
// answer before the next, and every failure goes to the console only. The names are what the
// configuration saves; the shown lists are re-read whole from the native side after each change.

import { callCommand } from './call-command';
import { SHOWN_LIST, SHOWN_NAMES, shownList, type ImageActions, type ImageList, type PageStore } from './page-store';

const OTHER: Record<ImageList, ImageList> = { carrousel: 'bandeau', bandeau: 'carrousel' };

function logReadFailure(failure: unknown) {
  console.error('Error processing image:', failure);
}

/** Lets the user choose a picture for the image folder: its name, or nothing (logged) when none came. */
async function chooseImage(): Promise<string | undefined> {
  try {
    return await callCommand('select_and_save_image');
  } catch (failure) {
    console.error(failure);
    return undefined;
  }
}

export function imageActions(store: PageStore): ImageActions {
  const names = (list: ImageList) => store.getState()[list] ?? [];
  const setNames = (list: ImageList, listNames: string[]) => store.setState(list === 'carrousel' ? { carrousel: listNames } : { bandeau: listNames });
  const showList = (list: ImageList, shown: string[], standsFor: string[]) => store.setState(shownList(list, shown, standsFor));

  const readList = async (list: ImageList, listNames: string[], afterFailure?: () => void) => {
    try {
      showList(list, await callCommand('get_carrousel', { images: listNames }), listNames);
    } catch (failure) {
      logReadFailure(failure);
      afterFailure?.();
    }
  };

  return {
    addImage: async (list) => {
      const name = await chooseImage();
      if (name === undefined) return;
      const added = [...names(list), name];
      setNames(list, added);
      // A failed read leaves the shown list as it was: still beside the names it stands for.
      await readList(list, added);
    },

    removeImage: async (list, index) => {
      const name = store.getState()[SHOWN_NAMES[list]][index];
      if (name === undefined) return;
      const { logo } = store.getState();
      const namedElsewhere = logo === name || names(OTHER[list]).includes(name);
      // A file that another set still names stays in the folder; only this list lets it go.
      if (!namedElsewhere) {
        try {
          await callCommand('delete_carrousel', { image: name });
        } catch (failure) {
          console.error(failure);
          return;
        }
      }
      const kept = names(list).filter((entry) => entry !== name);
      setNames(list, kept);
      await readList(list, kept, () => {
        // The deleted image leaves the shown list too, so every other bin stays beside its image.
        const { [SHOWN_LIST[list]]: pictures, [SHOWN_NAMES[list]]: before } = store.getState();
        const keep = (_: unknown, i: number) => before[i] !== name;
        showList(list, pictures.filter(keep), before.filter(keep));
      });
    },

    changeLogo: async () => {
      const name = await chooseImage();
      if (name === undefined) return;
      store.setState({ logo: name });
      try {
        const shown = await callCommand('get_logo', { logo: name });
        // An older change's answer must not replace a newer logo.
        if (store.getState().logo === name) store.setState({ logo64b: shown });
      } catch (failure) {
        logReadFailure(failure);
      }
    },
  };
}
