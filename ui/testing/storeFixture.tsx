// What the rendered tests of the workspace's panes share: a store already
// showing a drama, with every request it sends scripted, and a component that
// renders a pane with the store's live state.

import { scriptedApi } from "./scriptedApi";
import type { DramaRecord } from "../workspace/model/records";
import type { WorkspaceState } from "../workspace/model/state";
import type { WorkspaceStore } from "../workspace/model/store";
import { useWorkspace } from "../workspace/model/useWorkspace";
import { createWorkspaceStore } from "../workspace/frame/wiring";

export const DRAMA: DramaRecord = {
  id: 9,
  title: "重生之复仇千金",
  episodes: [
    { id: 1, episode_no: 1, title: "第1集 重生", status: "review", has_script: true, shots: [] },
    {
      id: 2,
      episode_no: 2,
      title: "第2集 交锋",
      status: "generating",
      shots: [{ shot_id: "s1", shot_no: 1, dialogue: "林晚：你终于来了" }],
    },
    { id: 3, episode_no: 3, status: "queued" },
    { id: 4, episode_no: 4, status: "pending" },
    { id: 5, episode_no: 5, status: "failed" },
  ],
};

/** A store already showing `drama`, with everything it sends scripted. */

/** A store already showing `drama`, with everything it sends scripted. */
export async function storeShowing(drama: DramaRecord) {
  const service = scriptedApi();
  service.auto("drama.get", { ok: true, drama });
  const store = createWorkspaceStore({
    id: 9,
    api: service.api,
    onBalance: () => {},
    alert: () => {},
  });
  await store.loadDrama();
  return { store, service };
}

type Pane = (props: { store: WorkspaceStore; state: WorkspaceState }) => React.ReactNode;

/** Renders `view` with the store's live state, as the frame does. */
export function Live({ store, view }: { store: WorkspaceStore; view: Pane }) {
  const state = useWorkspace(store);
  const View = view;
  return <View store={store} state={state} />;
}
