// What the image buttons do: each step waits for the native side's answer before the next, and
// every failure goes to the console only. The names are what the configuration saves; the shown
// lists are re-read whole from the native side after each change.

import { useCallback, useLayoutEffect, useMemo, useRef } from 'react';
import { callCommand } from '../../lib/call-command';
import { useImages, type ImagesValue } from '../../lib/state/page-hooks';

export type ImageList = 'carrousel' | 'bandeau';

const SHOWN = { carrousel: 'carrousel64b', bandeau: 'bandeau64b' } as const;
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

export interface ImageFlows {
  add: (list: ImageList) => Promise<void>;
  remove: (list: ImageList, index: number) => Promise<void>;
  changeLogo: () => Promise<void>;
}

export function useImageFlows(): ImageFlows {
  const images = useImages();
  // The values as this hook last knew them: answers may arrive before the next render.
  const latest = useRef<ImagesValue>(images);
  // The names each shown list stands for, entry by entry: a bin deletes the image it stands beside.
  const shownFor = useRef<Record<ImageList, string[]>>({ carrousel: [], bandeau: [] });
  const shownSet = useRef<Record<ImageList, string[] | null>>({ carrousel: null, bandeau: null });

  useLayoutEffect(() => {
    latest.current = images;
    for (const list of ['carrousel', 'bandeau'] as const) {
      // A shown list set elsewhere (the start-up read) stands for the names it was read with.
      if (images[SHOWN[list]] !== shownSet.current[list]) {
        shownSet.current[list] = images[SHOWN[list]];
        shownFor.current[list] = images[list] ?? [];
      }
    }
  }, [images]);

  const setNames = useCallback((list: ImageList, names: string[]) => {
    latest.current = { ...latest.current, [list]: names };
    (list === 'carrousel' ? latest.current.setCarrousel : latest.current.setBandeau)(names);
  }, []);

  const setShown = useCallback((list: ImageList, shown: string[], names: string[]) => {
    latest.current = { ...latest.current, [SHOWN[list]]: shown };
    shownSet.current[list] = shown;
    shownFor.current[list] = names;
    (list === 'carrousel' ? latest.current.setCarrousel64b : latest.current.setBandeau64b)(shown);
  }, []);

  const readList = useCallback(
    async (list: ImageList, names: string[], afterFailure?: () => void) => {
      try {
        const shown = await callCommand('get_carrousel', { images: names });
        setShown(list, shown, names);
      } catch (failure) {
        logReadFailure(failure);
        afterFailure?.();
      }
    },
    [setShown],
  );

  const add = useCallback(
    async (list: ImageList) => {
      const name = await chooseImage();
      if (name === undefined) return;
      const names = [...(latest.current[list] ?? []), name];
      setNames(list, names);
      // A failed read leaves the shown list as it was: still beside the names it stands for.
      await readList(list, names);
    },
    [readList, setNames],
  );

  const remove = useCallback(
    async (list: ImageList, index: number) => {
      const name = shownFor.current[list][index];
      if (name === undefined) return;
      const { logo } = latest.current;
      const namedElsewhere = logo === name || (latest.current[OTHER[list]] ?? []).includes(name);
      // A file that another set still names stays in the folder; only this list lets it go.
      if (!namedElsewhere) {
        try {
          await callCommand('delete_carrousel', { image: name });
        } catch (failure) {
          console.error(failure);
          return;
        }
      }
      const names = (latest.current[list] ?? []).filter((entry) => entry !== name);
      setNames(list, names);
      await readList(list, names, () => {
        // The deleted image leaves the shown list too, so every other bin stays beside its image.
        const before = shownFor.current[list];
        const shown = latest.current[SHOWN[list]];
        const keep = (_: unknown, i: number) => before[i] !== name;
        setShown(list, shown.filter(keep), before.filter(keep));
      });
    },
    [readList, setNames, setShown],
  );

  const changeLogo = useCallback(async () => {
    const name = await chooseImage();
    if (name === undefined) return;
    latest.current = { ...latest.current, logo: name };
    latest.current.setLogo(name);
    try {
      const shown = await callCommand('get_logo', { logo: name });
      // An older change's answer must not replace a newer logo.
      if (latest.current.logo !== name) return;
      latest.current = { ...latest.current, logo64b: shown };
      latest.current.setLogo64b(shown);
    } catch (failure) {
      logReadFailure(failure);
    }
  }, []);

  return useMemo(() => ({ add, remove, changeLogo }), [add, remove, changeLogo]);
}
