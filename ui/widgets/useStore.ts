import { useCallback, useSyncExternalStore } from "react";
import type { KeyedSubscribable, Subscribable } from "../core/subscribable";

/** Redraws the calling component when the store's state changes. */
export function useStore<S>(store: Subscribable<S>): S {
  return useSyncExternalStore(store.subscribe, store.getState);
}

/**
 * Redraws the calling component only when `select`'s answer changes (compared with
 * Object.is): a piece of the state, never a value made afresh on each call.
 */
export function useSelected<S, T>(store: Subscribable<S>, select: (state: S) => T): T {
  return useSyncExternalStore(store.subscribe, () => select(store.getState()));
}

/**
 * As `useSelected`, for a piece that belongs to one key (one shot of hundreds): the
 * component is asked only when that key's value may have changed, not on every change.
 */
export function useKeyed<S, T>(
  store: Subscribable<S>,
  changes: KeyedSubscribable,
  key: string,
  select: (state: S) => T,
): T {
  const subscribe = useCallback(
    (listener: () => void) => changes.subscribe(key, listener),
    [changes, key],
  );
  return useSyncExternalStore(subscribe, () => select(store.getState()));
}
