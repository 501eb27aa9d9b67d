// Which elements inside a container take focus from the Tab key, and where Tab goes next when
// focus must stay inside it. Plain DOM, so the dialogs and their tests share one reading.

const CANDIDATES = [
  "a[href]",
  "button:not([disabled])",
  "input:not([disabled]):not([type=hidden])",
  "select:not([disabled])",
  "textarea:not([disabled])",
  "summary",
  "[tabindex]",
].join(",");

function shown(el: HTMLElement): boolean {
  // A field inside a closed <details> or an element laid out as none takes no focus. jsdom
  // has no checkVisibility; there every element counts as shown.
  return typeof el.checkVisibility === "function" ? el.checkVisibility() : true;
}

/** The elements inside `root` that Tab visits, in document order. */
export function tabbables(root: HTMLElement): HTMLElement[] {
  return [...root.querySelectorAll<HTMLElement>(CANDIDATES)].filter(
    (el) => el.tabIndex >= 0 && shown(el),
  );
}

/** The first field of `root`, else its first tabbable element, else none. */
export function firstFocus(root: HTMLElement): HTMLElement | undefined {
  const all = tabbables(root);
  return all.find((el) => el.matches("input, select, textarea")) ?? all[0];
}

/**
 * Where Tab (or Shift+Tab) from `active` must go to stay inside `root`: the first (last) stop
 * when focus is outside or at the far end, or none when the browser's own move stays inside.
 */
export function wrapTab(
  root: HTMLElement,
  active: Element | null,
  backwards: boolean,
): HTMLElement | undefined {
  const all = tabbables(root);
  if (all.length === 0) return undefined;
  const first = all[0];
  const last = all[all.length - 1];
  if (!active || active === root || !root.contains(active)) return backwards ? last : first;
  const following = (el: HTMLElement) =>
    (active.compareDocumentPosition(el) & Node.DOCUMENT_POSITION_FOLLOWING) !== 0;
  const preceding = (el: HTMLElement) =>
    (active.compareDocumentPosition(el) & Node.DOCUMENT_POSITION_PRECEDING) !== 0;
  // An element inside `active` (a stop within the focused list item) counts as following.
  if (backwards) return all.some(preceding) ? undefined : last;
  return all.some(following) ? undefined : first;
}
