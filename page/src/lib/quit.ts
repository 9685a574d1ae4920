// Ends the program through the native side; the call is never answered when it works.

import { callCommand } from './call-command';

export function quit(): void {
  callCommand('quit').catch((failure) => console.error(failure));
}
