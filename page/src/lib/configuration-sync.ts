// The page's two exchanges of the whole record with the configuration service: the start-up
// load and the save. A save opens the save popup and sends the record once; pressing again while
// the popup is open sends nothing; only the latest save's answer is shown.

import { getConfiguration, holdsSession, putConfiguration } from './config-service';
import { buildSaveBody, readRecord } from './configuration-record';
import { storeRecord, type PageStore, type SaveActions } from './page-store';
import { loadRecordImages } from './record-images';
import { readSaveAnswer } from './save-answer';

/** The save and the closing of its popup, for the page's store. */
export function saveActions(store: PageStore): SaveActions {
  let saveRound = 0;
  // Sends the record as it is now. A refusal because the session has ended asks for the
  // password once per save: the edits stay in the store, and `saveAgain` sends them.
  const send = (again: boolean) => {
    const round = ++saveRound;
    const current = store.getState();
    const inSession = holdsSession();
    void readSaveAnswer(putConfiguration(current.idConfig, buildSaveBody(current))).then((outcome) => {
      if (round !== saveRound) return;
      if (outcome.needsSession && inSession && !again) store.setState({ saveNeedsPassword: true });
      else store.setState({ stateSave: outcome.stateSave, error: outcome.error });
    });
  };
  return {
    save: () => {
      if (store.getState().loading) return;
      store.setState({ loading: true, stateSave: 'EN_COURS', error: '', saveNeedsPassword: false });
      send(false);
    },
    saveAgain: () => {
      if (!store.getState().saveNeedsPassword) return;
      store.setState({ saveNeedsPassword: false, stateSave: 'EN_COURS', error: '' });
      send(true);
    },
    closeSave: () => store.setState({ loading: false, saveNeedsPassword: false }),
  };
}

/** Reads the record (and the pictures it names) into `store`: once, at the page's start. */
export function loadConfiguration(store: PageStore) {
  getConfiguration()
    .then((record) => {
      const loaded = readRecord(record);
      if (loaded.problems.length > 0) console.warn('Configuration: values ignored:', loaded.problems.join('; '));
      storeRecord(store, loaded.idConfig, loaded.values);
      loadRecordImages(loaded.values, store);
    })
    .catch((failure) => console.error(failure));
}
