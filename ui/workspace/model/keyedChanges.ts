// Listeners told about one key of a piece of the state only. A board of 500 cards
// that each subscribed to the whole store would run 500 checks on every change;
// here one subscription to the store finds the keys that changed and tells
// only their listeners.

import type { KeyedSubscribable, Subscribable } from "../../core/subscribable";
import type { WorkspaceState } from "./state";

/** The keys whose value may differ between two states; every key that did must be among them. */
export type ChangedKeys<S> = (before: S, after: S) => Iterable<string>;

export class KeyedChanges<S> implements KeyedSubscribable {
  private readonly listeners = new Map<string, Set<() => void>>();
  /** The state the listeners were last told about; none while nobody listens. */
  private seen: S | undefined;
  private unsubscribe: (() => void) | undefined;

  constructor(
    private readonly source: Subscribable<S>,
    private readonly changedKeys: ChangedKeys<S>,
  ) {}

  /** Calls `listener` whenever the value under `key` may have changed; returns the unsubscribe. */
  subscribe(key: string, listener: () => void): () => void {
    if (!this.unsubscribe) {
      // Changes made while nobody listened are nobody's news.
      this.seen = this.source.getState();
      this.unsubscribe = this.source.subscribe(this.changed);
    }
    let forKey = this.listeners.get(key);
    if (!forKey) this.listeners.set(key, (forKey = new Set()));
    forKey.add(listener);
    return () => {
      forKey.delete(listener);
      if (forKey.size === 0) this.listeners.delete(key);
      if (this.listeners.size === 0) {
        this.unsubscribe?.();
        this.unsubscribe = undefined;
      }
    };
  }

  private changed = (): void => {
    const before = this.seen;
    const after = this.source.getState();
    this.seen = after;
    if (before === undefined || before === after) return;
    for (const key of this.changedKeys(before, after)) {
      const forKey = this.listeners.get(key);
      if (forKey) for (const listener of [...forKey]) listener();
    }
  };
}

/** The `idKey`s whose entry in a map differs between two versions of it (added, removed or replaced). */
export function changedEntries<V>(
  before: Readonly<Record<string, V>>,
  after: Readonly<Record<string, V>>,
): string[] {
  if (before === after) return [];
  const keys: string[] = [];
  for (const key in after) if (after[key] !== before[key]) keys.push(key);
  for (const key in before) if (!(key in after)) keys.push(key);
  return keys;
}

/** Shot images, keyed by `idKey(shotKey)`. */
export const changedShotImages: ChangedKeys<WorkspaceState> = (before, after) =>
  changedEntries(before.shotImages, after.shotImages);

/** The shot positions that were or are now selected. */
export const changedShotSelection: ChangedKeys<WorkspaceState> = (before, after) =>
  before.selectedShotIndex === after.selectedShotIndex
    ? []
    : [String(before.selectedShotIndex), String(after.selectedShotIndex)];
