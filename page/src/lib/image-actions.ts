// What the image buttons do, as the page store's actions: each step waits for the native side's
// answer before the next, and every failure goes to the console only. The names are what the
// configuration saves; the shown lists are re-read whole from the native side after each change.

import { callCommand } from './call-command';
import { SHOWN_LIST as SHOWN, type ImageActions, type ImageList, type PageState, type PageStore } from './page-store';

const OTHER: Record<ImageList, ImageList> = { carrousel: 'bandeau', bandeau: 'carrousel' };
const LISTS: ImageList[] = ['carrousel', 'bandeau'];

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
  // The names each shown list stands for, entry by entry: a bin deletes the image it stands beside.
  const shownFor: Record<ImageList, string[]> = { carrousel: [], bandeau: [] };
  const shownSet: Record<ImageList, string[] | null> = { carrousel: null, bandeau: null };
  // A shown list set elsewhere (the start-up read) stands for the names it was read with.
  store.subscribe((state: PageState, previous: PageState) => {
    for (const list of LISTS) {
      if (state[SHOWN[list]] === previous[SHOWN[list]] || state[SHOWN[list]] === shownSet[list]) continue;
      shownSet[list] = state[SHOWN[list]];
      shownFor[list] = state[list] ?? [];
    }
  });
  const names = (list: ImageList) => store.getState()[list] ?? [];
  const setNames = (list: ImageList, listNames: string[]) => store.setState(list === 'carrousel' ? { carrousel: listNames } : { bandeau: listNames });

  const showList = (list: ImageList, shown: string[], standsFor: string[]) => {
    shownSet[list] = shown;
    shownFor[list] = standsFor;
    store.setState(list === 'carrousel' ? { carrousel64b: shown } : { bandeau64b: shown });
  };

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
      const name = shownFor[list][index];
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
        const before = shownFor[list];
        const keep = (_: unknown, i: number) => before[i] !== name;
        showList(list, store.getState()[SHOWN[list]].filter(keep), before.filter(keep));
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
