// Shared page actions: start the save (the save popup opens) and close its popup.

import { createStateContext } from './create-state-context';

export interface SaveActionsValue {
  /** Sends the whole record once; does nothing while the save popup is open. */
  save: () => void;
  /** Closes the save popup; an answer still on its way is kept for nobody. */
  closeSave: () => void;
}

export const [SaveActionsContext, SaveActionsProvider, useSaveActions] = createStateContext<SaveActionsValue>('SaveActions');
