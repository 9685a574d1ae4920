// A button's task that runs once at a time: a press while the last run is under way does nothing.

import { useRef, useState } from 'react';

/**
 * `run` starts `task` unless its last run is still under way; checked at once, so two presses
 * before the next render still start one run. `busy` is true meanwhile. The task handles its
 * own failures.
 */
export function useOneAtATime(task: () => Promise<unknown>): { run: () => void; busy: boolean } {
  const running = useRef(false);
  const [busy, setBusy] = useState(false);
  const run = () => {
    if (running.current) return;
    running.current = true;
    setBusy(true);
    void task().finally(() => {
      running.current = false;
      setBusy(false);
    });
  };
  return { run, busy };
}
