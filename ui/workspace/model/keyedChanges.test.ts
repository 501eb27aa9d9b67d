import { describe, expect, it, vi } from "vitest";
import { changedEntries, changedShotSelection, KeyedChanges } from "./keyedChanges";
import type { ImageState } from "./records";
import { initialState, type WorkspaceState } from "./state";

/** A store of image maps whose subscriptions can be counted. */
function mapStore(first: Record<string, ImageState>) {
  let state = first;
  const listeners = new Set<() => void>();
  return {
    getState: () => state,
    subscribe: (listener: () => void) => {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
    set(next: Record<string, ImageState>) {
      state = next;
      for (const listener of [...listeners]) listener();
    },
    listening: () => listeners.size,
  };
}

const generating: ImageState = { status: "generating" };
const done = (image: string): ImageState => ({ status: "done", image });

describe("changedEntries", () => {
  const a = done("/a.png");
  it.each([
    ["the same map", { s1: a }, undefined, []],
    ["an equal entry kept", { s1: a }, { s1: a }, []],
    ["an entry replaced", { s1: a, s2: a }, { s1: a, s2: generating }, ["s2"]],
    ["an entry added", { s1: a }, { s1: a, s3: generating }, ["s3"]],
    ["an entry removed", { s1: a, s2: a }, { s2: a }, ["s1"]],
    ["a map rebuilt", { s1: generating }, { s2: a }, ["s2", "s1"]],
  ])("%s", (_, before, after, keys) => {
    expect(changedEntries(before, after ?? before)).toEqual(keys);
  });
});

describe("KeyedChanges", () => {
  it("tells only the listeners of the keys whose entry changed", () => {
    const store = mapStore({});
    const changes = new KeyedChanges(store, changedEntries);
    const s1 = vi.fn();
    const s2 = vi.fn();
    const s2again = vi.fn();
    changes.subscribe("s1", s1);
    changes.subscribe("s2", s2);
    changes.subscribe("s2", s2again);
    expect(store.listening()).toBe(1);

    store.set({ s2: generating });
    expect([s1.mock.calls.length, s2.mock.calls.length, s2again.mock.calls.length]).toEqual([
      0, 1, 1,
    ]);
    store.set({ ...store.getState() }); // a new map, the same entries
    expect(s2).toHaveBeenCalledTimes(1);
    store.set({ s1: done("/1.png") }); // rebuilt: s1 added, s2 gone
    expect([s1.mock.calls.length, s2.mock.calls.length]).toEqual([1, 2]);
  });

  it("listens to the store only while some key is listened to", () => {
    const store = mapStore({});
    const changes = new KeyedChanges(store, changedEntries);
    const listener = vi.fn();
    const stop = changes.subscribe("s1", listener);
    const stopOther = changes.subscribe("s2", () => {});
    stop();
    expect(store.listening()).toBe(1);
    stopOther();
    expect(store.listening()).toBe(0);

    // A change made meanwhile is in the state a new subscriber reads; it is not told again.
    store.set({ s1: generating });
    changes.subscribe("s1", listener);
    store.set({ s1: generating, s2: generating });
    expect(listener).not.toHaveBeenCalled();
    store.set({ s1: done("/1.png") });
    expect(listener).toHaveBeenCalledTimes(1);
  });
});

describe("changedShotSelection", () => {
  const at = (selectedShotIndex: number): WorkspaceState => ({
    ...initialState(),
    selectedShotIndex,
  });
  it("names the position left and the position entered", () => {
    expect([...changedShotSelection(at(0), at(4))]).toEqual(["0", "4"]);
    expect([...changedShotSelection(at(4), at(4))]).toEqual([]);
  });
});
