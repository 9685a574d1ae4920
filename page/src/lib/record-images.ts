// The pictures a record names, asked of the native side once the record is read. A failed
// answer (one of the wrong shape included) is logged and leaves the picture empty.

import { callCommand } from './call-command';
import type { RecordValues } from './configuration-record';
import type { PageSetters } from './page-store';

function readImages<T>(call: Promise<T>, store: (value: T) => void) {
  call.then(store, (failure) => console.error('Error processing image:', failure));
}

export function loadRecordImages(
  { carrousel, bandeau, logo }: RecordValues,
  setters: Pick<PageSetters, 'setCarrousel64b' | 'setBandeau64b' | 'setLogo64b'>,
) {
  readImages(callCommand('get_carrousel', { images: carrousel }), setters.setCarrousel64b);
  readImages(callCommand('get_carrousel', { images: bandeau }), setters.setBandeau64b);
  readImages(callCommand('get_logo', { logo }), setters.setLogo64b);
}
