import { flushSync } from "react-dom";

/** The nearest ancestor of `element` that scrolls vertically, or none. */
export function scrollingAncestor(element: HTMLElement): HTMLElement | undefined {
  for (let el = element.parentElement; el; el = el.parentElement) {
    const overflow = getComputedStyle(el).overflowY;
    if (overflow === "auto" || overflow === "scroll") return el;
  }
  return undefined;
}

/**
 * Runs `change` (a state update that adds or removes content around `element`, such as rows
 * unfolding above it) and scrolls the pane so that `element` stays where it was on screen:
 * under the pointer that clicked it, in view for the keyboard that pressed it.
 */
export function keepInPlace(element: HTMLElement, change: () => void): void {
  const pane = scrollingAncestor(element);
  const before = element.getBoundingClientRect().top;
  flushSync(change);
  if (!pane || !element.isConnected) return;
  const moved = element.getBoundingClientRect().top - before;
  // At once, not smoothly: the row must not be seen to travel.
  if (moved !== 0) pane.scrollTop += moved;
  const row = element.getBoundingClientRect();
  const view = pane.getBoundingClientRect();
  // A row partly out of the pane before the change (or at its end) is brought fully in.
  if (row.top < view.top) pane.scrollTop -= view.top - row.top;
  else if (row.bottom > view.bottom)
    pane.scrollTop += Math.min(row.bottom - view.bottom, row.top - view.top);
}
