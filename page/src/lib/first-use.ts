// What tells that someone has started using the page: a key, a touch or a click, or text entered.

const FIRST_USE = ['keydown', 'pointerdown', 'input'] as const;

/** Calls `then` once, at the page's first use; the function returned stops waiting for it. */
export function onFirstUse(then: () => void): () => void {
  const stop = () => {
    for (const type of FIRST_USE) window.removeEventListener(type, used, true);
  };
  const used = () => {
    stop();
    then();
  };
  for (const type of FIRST_USE) window.addEventListener(type, used, true);
  return stop;
}
