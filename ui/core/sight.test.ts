import { afterEach, describe, expect, it } from "vitest";
import { UNSEEN_CLASS, WINDOW_SIGHT_EVENT, followSight } from "./sight";

let hidden = false;
Object.defineProperty(document, "hidden", { configurable: true, get: () => hidden });

const unseen = () => document.documentElement.classList.contains(UNSEEN_CLASS);
const shellSays = (detail: unknown) =>
  window.dispatchEvent(new CustomEvent(WINDOW_SIGHT_EVENT, { detail }));
const documentTurns = (isHidden: boolean) => {
  hidden = isHidden;
  document.dispatchEvent(new Event("visibilitychange"));
};

let stop: (() => void) | undefined;
afterEach(() => {
  stop?.();
  hidden = false;
});

describe("followSight", () => {
  it("marks the root unseen while the window or the document is unseen, either way round", () => {
    stop = followSight(window);
    expect(unseen()).toBe(false);
    shellSays({ seen: false });
    expect(unseen()).toBe(true);
    documentTurns(true);
    shellSays({ seen: true });
    expect(unseen()).toBe(true); // the document is still hidden
    documentTurns(false);
    expect(unseen()).toBe(false);
    shellSays({ seen: false });
    documentTurns(true);
    documentTurns(false);
    expect(unseen()).toBe(true); // the window is still covered
  });

  it("reads a document hidden from the start, and only an explicit seen: false as unseen", () => {
    hidden = true;
    stop = followSight(window);
    expect(unseen()).toBe(true);
    documentTurns(false);
    for (const detail of [null, {}, { seen: 0 }, "no"]) {
      shellSays({ seen: false });
      shellSays(detail);
      expect(unseen(), JSON.stringify(detail)).toBe(false);
    }
  });

  it("stops following, and leaves the root unmarked, when stopped", () => {
    stop = followSight(window);
    shellSays({ seen: false });
    stop();
    expect(unseen()).toBe(false);
    shellSays({ seen: false });
    documentTurns(true);
    expect(unseen()).toBe(false);
  });
});
