// The page's one road to the native side: a named command with named arguments, answered
// once through a pair of one-shot global functions that the host calls.

import { COMMANDS, type CommandArgs, type CommandName, type CommandResult, type TakesNoArgs } from './commands';

type Settle = (value: unknown) => void;

declare global {
  interface Window {
    // Installed by the host before any page script runs.
    __kioskadmin_invoke?: (message: Record<string, unknown>) => void;
    [callback: `_${number}`]: Settle | undefined;
  }
}

// Drawn from the web view's cryptographic source a batch at a time: one draw costs the web view
// about as much as the rest of the call's page side, and every call needs two numbers.
const drawn = new Uint32Array(64);
let unused = 0;

function randomId(): number {
  if (unused === 0) {
    crypto.getRandomValues(drawn);
    unused = drawn.length;
  }
  return drawn[--unused];
}

function freshId(): number {
  for (;;) {
    const id = randomId();
    if (window[`_${id}`] === undefined) return id;
  }
}

function oneShot(settle: Settle, other: () => number): number {
  const id = freshId();
  window[`_${id}`] = (value: unknown) => {
    delete window[`_${id}`];
    delete window[`_${other()}`];
    settle(value);
  };
  return id;
}

/** Commands without arguments may leave them out. */
type ArgsParameter<N extends CommandName> = TakesNoArgs<N> extends true ? [args?: CommandArgs<N>] : [args: CommandArgs<N>];

/**
 * Calls a native command; the arguments and the result follow the command map. An answer of the
 * wrong shape is a failure, "unexpected answer" and the answer, so a caller only meets results.
 */
export function callCommand<N extends CommandName>(name: N, ...args: ArgsParameter<N>): Promise<CommandResult<N>>;
export function callCommand(name: CommandName, args: Record<string, unknown> = {}): Promise<unknown> {
  return new Promise<unknown>((resolve, reject) => {
    let failureId = 0;
    const isAnswer: (value: unknown) => boolean = COMMANDS[name]?.isAnswer ?? (() => true);
    const accept = (value: unknown) => (isAnswer(value) ? resolve(value) : reject(`unexpected answer ${JSON.stringify(value)}`));
    const successId = oneShot(accept, () => failureId);
    failureId = oneShot(reject, () => successId);
    const invoke = window.__kioskadmin_invoke;
    if (!invoke) {
      delete window[`_${successId}`];
      delete window[`_${failureId}`];
      reject('command entry point missing');
      return;
    }
    invoke({ cmd: name, callback: successId, error: failureId, ...args });
  });
}
