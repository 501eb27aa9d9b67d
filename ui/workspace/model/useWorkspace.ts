import { useSyncExternalStore } from "react";
import type { WorkspaceState } from "./state";
import type { WorkspaceStore } from "./store";

/** Redraws the calling component when the store's state changes. */
export function useWorkspace(store: WorkspaceStore): WorkspaceState {
  return useSyncExternalStore(store.subscribe, store.getState);
}
