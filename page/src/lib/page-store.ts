// Every value the page holds while it runs, in one store outside React: a setter's change is
// there at once, so an action started right after it (the save) sends it.

import type { SetStateAction } from 'react';
import { createStore, type StoreApi } from 'zustand/vanilla';
import { INITIAL_RECORD_VALUES, type RecordValues } from './configuration-record';
import type { SaveState, TestState } from './progress-states';

export interface PageValues extends RecordValues {
  logo64b: string;
  /** The save popup is open. */
  loading: boolean;
  validatePassword: boolean;
  /** The kiosk texts editor is shown in place of every other screen. */
  openTraduction: boolean;
}

export type PageSetters = {
  [K in keyof PageValues as `set${Capitalize<K>}`]-?: (action: SetStateAction<PageValues[K]>) => void;
};

/** The terminal test of the technical panel: under way from the press until "OK" closes its popup. */
export interface TerminalTest {
  underWay: boolean;
  state: TestState;
  /** The profile name the last successful test answered. */
  profil: string;
  /** The failure text of the last failed test. */
  error: string;
}

export interface SaveActions {
  /** Sends the whole record once; does nothing while the save popup is open. */
  save: () => void;
  /** Closes the save popup; an answer still on its way is kept for nobody. */
  closeSave: () => void;
  /** Sends the record again once the password has opened a new session (see `saveNeedsPassword`). */
  saveAgain: () => void;
}

export interface TerminalTestActions {
  /** Starts the terminal test with the payment link on screen; does nothing while one is under way. */
  startTerminalTest: () => void;
  /** Closes the test's popup once it has answered, so that a new test may start. */
  closeTerminalTest: () => void;
}

/** The two lists of pictures, by the name of their names' value. */
export type ImageList = 'carrousel' | 'bandeau';

/**
 * Each list's pictures as shown, beside the names they were read for, entry by entry: a bin
 * deletes the image it stands beside. No setters: `shownList` sets a list's two together.
 */
export interface ShownImages {
  carrousel64b: string[];
  carrousel64bNames: string[];
  bandeau64b: string[];
  bandeau64bNames: string[];
}

/** The value holding each list's pictures, in the order they were read. */
export const SHOWN_LIST = { carrousel: 'carrousel64b', bandeau: 'bandeau64b' } as const;

/** The value holding the names each list's shown pictures stand for. */
export const SHOWN_NAMES = { carrousel: 'carrousel64bNames', bandeau: 'bandeau64bNames' } as const;

/** The update that shows `pictures` in `list`, read for `names`. */
export function shownList(list: ImageList, pictures: string[], names: string[]): Partial<ShownImages> {
  return { [SHOWN_LIST[list]]: pictures, [SHOWN_NAMES[list]]: names };
}

export interface ImageActions {
  /** "Ajouter une image" / "Ajouter un bandeau": a chosen picture joins the list. */
  addImage: (list: ImageList) => Promise<void>;
  /** The bin of the list's entry shown at `index`. */
  removeImage: (list: ImageList, index: number) => Promise<void>;
  /** "Changer de logo". */
  changeLogo: () => Promise<void>;
}

/** What the page does with its values beyond setting them. */
export type PageActions = SaveActions & TerminalTestActions & ImageActions;

export type PageState = PageValues &
  ShownImages &
  PageSetters &
  PageActions & {
    idConfig: string;
    stateSave: SaveState;
    error: string;
    /** The save was refused because its session ended: the save popup asks for the password. */
    saveNeedsPassword: boolean;
    terminalTest: TerminalTest;
  };

export type PageStore = StoreApi<PageState>;

const INITIAL_VALUES: PageValues = {
  ...INITIAL_RECORD_VALUES,
  logo64b: '',
  loading: false,
  validatePassword: false,
  openTraduction: false,
};

/** The name of a page value's setter: `setNomBorne` for `nomBorne`. */
export function setterName<K extends keyof PageValues>(name: K): `set${Capitalize<K>}` {
  return `set${name.charAt(0).toUpperCase()}${name.slice(1)}` as `set${Capitalize<K>}`;
}

/** One setter per page value, named after it, taking a value or an update as React's do. */
function pageSetters(store: PageStore): PageSetters {
  const made: Record<string, unknown> = {};
  for (const name of Object.keys(INITIAL_VALUES) as (keyof PageValues)[]) {
    made[setterName(name)] = (action: SetStateAction<unknown>) => {
      const current = store.getState()[name];
      const next = typeof action === 'function' ? (action as (old: unknown) => unknown)(current) : action;
      if (!Object.is(next, current)) store.setState({ [name]: next });
    };
  }
  return made as PageSetters;
}

/** The page's store: its values before the record arrives, their setters, and `actions` made for it. */
export function createPageStore(actions: (store: PageStore) => PageActions): PageStore {
  return createStore<PageState>()((_set, _get, store) => ({
    ...INITIAL_VALUES,
    carrousel64b: [],
    carrousel64bNames: [],
    bandeau64b: [],
    bandeau64bNames: [],
    idConfig: '',
    stateSave: 'EN_COURS',
    error: '',
    saveNeedsPassword: false,
    terminalTest: { underWay: false, state: 'EN_COURS', profil: '', error: '' },
    ...pageSetters(store),
    ...actions(store),
  }));
}

/** Puts a read record in place: each record value, absent ones included, and its identifier. */
export function storeRecord(store: PageStore, idConfig: string, values: RecordValues) {
  const next: Partial<PageState> = { idConfig };
  for (const name of Object.keys(INITIAL_RECORD_VALUES) as (keyof RecordValues)[]) {
    (next as Record<string, unknown>)[name] = values[name];
  }
  store.setState(next);
}
