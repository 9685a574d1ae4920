// The pictures a record names, asked of the native side once the record is read. A failed or
// malformed answer is logged and leaves the picture empty.

import { callCommand } from './call-command';
import type { RecordValues } from './configuration-record';
import type { PageSetters } from './page-store';

function isTextList(value: unknown): value is string[] {
  return Array.isArray(value) && value.every((item) => typeof item === 'string');
}

function logImageFailure(failure: unknown) {
  console.error('Error processing image:', failure);
}

/** Reads one image command's answer into a page value, checking its shape first. */
function readImages<T>(call: Promise<unknown>, accept: (value: unknown) => value is T, store: (value: T) => void) {
  call.then(
    (value) => (accept(value) ? store(value) : logImageFailure(`unexpected answer ${JSON.stringify(value)}`)),
    logImageFailure,
  );
}

export function loadRecordImages(
  { carrousel, bandeau, logo }: RecordValues,
  setters: Pick<PageSetters, 'setCarrousel64b' | 'setBandeau64b' | 'setLogo64b'>,
) {
  readImages(callCommand('get_carrousel', { images: carrousel }), isTextList, setters.setCarrousel64b);
  readImages(callCommand('get_carrousel', { images: bandeau }), isTextList, setters.setBandeau64b);
  readImages(callCommand('get_logo', { logo }), (v): v is string => typeof v === 'string', setters.setLogo64b);
}
