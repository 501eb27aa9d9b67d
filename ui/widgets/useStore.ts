import { useSyncExternalStore } from "react";

/** A store a screen reads: its current state, and a call on every change. */
export interface Subscribable<S> {
  getState: () => S;
  subscribe: (listener: () => void) => () => void;
}

/** Redraws the calling component when the store's state changes. */
export function useStore<S>(store: Subscribable<S>): S {
  return useSyncExternalStore(store.subscribe, store.getState);
}
