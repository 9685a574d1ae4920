// The page's one road to the native side: a named command with named arguments, answered
// once through a pair of one-shot global functions that the host calls.

type Settle = (value: unknown) => void;

declare global {
  interface Window {
    // Installed by the host before any page script runs.
    __kioskadmin_invoke?: (message: Record<string, unknown>) => void;
    [callback: `_${number}`]: Settle | undefined;
  }
}

function freshId(): number {
  const ids = new Uint32Array(1);
  for (;;) {
    crypto.getRandomValues(ids);
    if (window[`_${ids[0]}`] === undefined) return ids[0];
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

export function callCommand<T = unknown>(name: string, args: Record<string, unknown> = {}): Promise<T> {
  return new Promise<T>((resolve, reject) => {
    let failureId = 0;
    const successId = oneShot(resolve as Settle, () => failureId);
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
