// Whether anyone can see the page: its document is visible and the shell has not said that
// its window is minimised, hidden or covered. While unseen, the root carries the class
// `unseen`, under which the style sheet pauses every animation: an endless spinner that
// nobody sees still costs the engine a whole frame's work many times a second. Timers are
// left alone, so polls keep their periods.

/** The event the shell dispatches on `window`, with `detail.seen`. */
export const WINDOW_SIGHT_EVENT = "windowsight";
export const UNSEEN_CLASS = "unseen";

export interface Sight {
  documentHidden: boolean;
  windowSeen: boolean;
}

export const isUnseen = (sight: Sight): boolean => sight.documentHidden || !sight.windowSeen;

/** What an event of the shell says; anything else than an explicit `false` reads as seen. */
export function windowSeenFrom(event: Event): boolean {
  const detail = (event as CustomEvent<{ seen?: unknown } | null>).detail;
  return detail?.seen !== false;
}

/** Keeps the root's class in step from now on; answers the stop. */
export function followSight(win: Window): () => void {
  const doc = win.document;
  let windowSeen = true;
  const update = () =>
    doc.documentElement.classList.toggle(
      UNSEEN_CLASS,
      isUnseen({ documentHidden: doc.hidden, windowSeen }),
    );
  const onWindowSight = (event: Event) => {
    windowSeen = windowSeenFrom(event);
    update();
  };
  win.addEventListener(WINDOW_SIGHT_EVENT, onWindowSight);
  doc.addEventListener("visibilitychange", update);
  update();
  return () => {
    win.removeEventListener(WINDOW_SIGHT_EVENT, onWindowSight);
    doc.removeEventListener("visibilitychange", update);
    doc.documentElement.classList.remove(UNSEEN_CLASS);
  };
}
