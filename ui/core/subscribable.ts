// The shape every store the screens read has, and its keyed variant: one definition for the
// model (no React) and the hooks that read it.

/** A store: its current state, and a call on every change. */
export interface Subscribable<S> {
  getState: () => S;
  subscribe: (listener: () => void) => () => void;
}

/** Listeners per key: told only when that key's value may have changed. */
export interface KeyedSubscribable {
  subscribe: (key: string, listener: () => void) => () => void;
}
