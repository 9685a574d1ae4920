// The pictures a record names, asked of the native side once the record is read. A failed
// answer (one of the wrong shape included) is logged and leaves the picture empty.

import { callCommand } from './call-command';
import type { RecordValues } from './configuration-record';
import { shownList, type PageStore } from './page-store';

function readImages<T>(call: Promise<T>, store: (value: T) => void) {
  call.then(store, (failure) => console.error('Error processing image:', failure));
}

export function loadRecordImages({ carrousel, bandeau, logo }: RecordValues, store: PageStore) {
  readImages(callCommand('get_carrousel', { images: carrousel }), (shown) => store.setState(shownList('carrousel', shown, carrousel ?? [])));
  readImages(callCommand('get_carrousel', { images: bandeau }), (shown) => store.setState(shownList('bandeau', shown, bandeau ?? [])));
  readImages(callCommand('get_logo', { logo }), store.getState().setLogo64b);
}
