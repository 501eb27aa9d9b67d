// What the rendered tests of the workspace's panes share: a store already
// showing a drama, with every request it sends scripted, and a component that
// renders a pane as the frame does. Feature tests make their stores
// through here too, as the frame does, so no feature folder imports the frame.

import { createWorkspaceStore } from "../workspace/frame/wiring";
import { sameId, type DramaRecord, type Id, type ShotRecord } from "../workspace/model/records";
import type { ViewProps, WorkspaceStore } from "../workspace/model/store";
import { scriptedApi, type ScriptedApi } from "./scriptedApi";

export { createWorkspaceStore };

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
export async function storeShowing(
  drama: DramaRecord,
  alert: (message: string) => void = () => {},
) {
  const service = scriptedApi();
  service.auto("drama.get", { ok: true, drama });
  const store = createWorkspaceStore({ id: 9, api: service.api, onBalance: () => {}, alert });
  await store.loadDrama();
  return { store, service };
}

/** A store showing one written episode, open, with `shots`. */
export function storeShowingShots(
  shots: ShotRecord[],
  alert: (message: string) => void = () => {},
) {
  const episode = { id: 1, episode_no: 1, status: "review", shots };
  return storeShowing({ id: 9, title: "剧", episodes: [episode] }, alert);
}

/**
 * Episode `episodeId` of `drama` arrives the way the service makes it: a
 * reload shows it being written, the next one shows it as `drama` has it.
 */
export async function arrive(
  store: WorkspaceStore,
  service: ScriptedApi,
  drama: DramaRecord,
  episodeId: Id,
) {
  const writing = (drama.episodes ?? []).map((episode) =>
    sameId(episode.id, episodeId) ? { ...episode, status: "generating" } : episode,
  );
  service.auto("drama.get", { ok: true, drama: { ...drama, episodes: writing } });
  await store.refreshDrama();
  service.auto("drama.get", { ok: true, drama });
  await store.refreshDrama();
}

type Pane = (props: ViewProps) => React.ReactNode;

/** Renders `view` as the frame does: given only the store, it reads and follows its own pieces. */
export function Live({ store, view }: { store: WorkspaceStore; view: Pane }) {
  const View = view;
  return <View store={store} />;
}
