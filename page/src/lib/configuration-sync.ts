// The page's two exchanges of the whole record with the configuration service: the start-up
// load and the save. A save opens the save popup and sends the record once; pressing again while
// the popup is open sends nothing; only the latest save's answer is shown.

import { useEffect, useRef, useState } from 'react';
import { getConfiguration, putConfiguration } from './config-service';
import { buildSaveBody, readRecord } from './configuration-record';
import { pageSetters, storeRecord, type PageSetters, type PageStore } from './page-store';
import { loadRecordImages } from './record-images';
import { readSaveAnswer } from './save-answer';

export interface ConfigurationActions {
  save: () => void;
  closeSave: () => void;
  /** The page values' setters; `setLoading` opens the popup through `save` and closes it through `closeSave`. */
  setters: PageSetters;
}

function configurationActions(store: PageStore): ConfigurationActions {
  let saveRound = 0;
  const save = () => {
    const current = store.getState();
    if (current.loading) return;
    const round = ++saveRound;
    store.setState({ loading: true, stateSave: 'EN_COURS', error: '' });
    void readSaveAnswer(putConfiguration(current.idConfig, buildSaveBody(current))).then((outcome) => {
      if (round === saveRound) store.setState({ stateSave: outcome.stateSave, error: outcome.error });
    });
  };
  const closeSave = () => store.setState({ loading: false });
  const setters: PageSetters = {
    ...pageSetters(store),
    setLoading: (action) => {
      const open = store.getState().loading;
      const next = typeof action === 'function' ? action(open) : action;
      if (next && !open) save();
      else if (!next && open) closeSave();
    },
  };
  return { save, closeSave, setters };
}

/** Reads the record once at start (and the pictures it names); gives the save actions. */
export function useConfigurationSync(store: PageStore): ConfigurationActions {
  const [actions] = useState(() => configurationActions(store));

  // Start-up load: once, even if the effect is run twice.
  const loadStarted = useRef(false);
  useEffect(() => {
    if (loadStarted.current) return;
    loadStarted.current = true;
    getConfiguration()
      .then((record) => {
        const loaded = readRecord(record);
        if (loaded.problems.length > 0) console.warn('Configuration: values ignored:', loaded.problems.join('; '));
        storeRecord(store, loaded.idConfig, loaded.values);
        loadRecordImages(loaded.values, actions.setters);
      })
      .catch((failure) => console.error(failure));
  }, [store, actions]);

  return actions;
}
