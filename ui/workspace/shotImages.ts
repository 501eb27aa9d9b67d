// First-frame images of storyboard shots: one shot at a time or every shot
// still lacking an image, each followed by its own status poll.

import { idKey, sameId, shotKey, type Id, type ShotRecord, type TaskEntry } from "./records";
import { currentShots } from "./selectors";
import type { Envelope } from "../core/api";
import { refusal } from "../core/answers";
import { pollImageJob, startImageJob, type ImageJob } from "./imageJobs";
import type { WorkspaceStore } from "./store";

/** "镜头 " number " — 分镜图"; the number is left out when the shot is unknown. */
export function shotTaskTitle(shot: ShotRecord | undefined): string {
  return `镜头 ${shot?.shot_no ?? ""} — 分镜图`;
}

function shotTask(key: Id, shot: ShotRecord | undefined): TaskEntry {
  return { id: key, title: shotTaskTitle(shot), state: "run" };
}

/** A shot's first frame as an image job, keyed by its `shotKey`. */
function shotImageJob(store: WorkspaceStore, key: Id): ImageJob {
  return {
    pollKey: idKey(key),
    taskId: key,
    start: () => store.api.drama.genImage(key),
    status: () => store.api.drama.imageStatus(key),
    setImage: (state) => store.setShotImage(key, state),
    refusalFallback: "出图失败",
  };
}

/** The "✨ 生成首帧" / "重新生成首帧" buttons. */
export async function startShotImage(store: WorkspaceStore, shot: ShotRecord): Promise<void> {
  const key = shotKey(shot);
  // An earlier generation's poll would report on the image being replaced.
  store.stopPoll(idKey(key));
  store.setShotImage(key, { status: "generating" });
  store.pushTask(shotTask(key, shot));
  store.openDock();
  await startImageJob(store, shotImageJob(store, key));
}

/**
 * The entries `startAllImages` puts at the head of the dock, in the order they
 * are pushed (so the last key ends up listed first). A key that names no shot
 * of `shots` (another episode's) gets a title without a number.
 */
export function allImagesTasks(shotIds: readonly Id[], shots: readonly ShotRecord[]): TaskEntry[] {
  return shotIds.map((key) =>
    shotTask(
      key,
      shots.find((shot) => sameId(shotKey(shot), key)),
    ),
  );
}

/** "✨ 一键出图", "✨ 一键生成本集分镜图" and the palette item: the service picks the shots. */
export async function startAllImages(store: WorkspaceStore): Promise<void> {
  let reply: Envelope | null;
  try {
    reply = await store.api.drama.genAllImages(store.dramaId);
  } catch {
    store.alert("批量出图失败");
    return;
  }
  if (reply?.ok !== true) {
    store.alert(refusal(reply ?? {}, "批量出图失败"));
    return;
  }
  if (reply.count === 0) {
    store.alert("所有分镜都已出图");
    return;
  }
  store.openDock();
  const shotIds = Array.isArray(reply.shot_ids) ? (reply.shot_ids as Id[]) : [];
  for (const task of allImagesTasks(shotIds, currentShots(store.getState()))) {
    store.setShotImage(task.id, { status: "generating" });
    store.pushTask(task);
    pollImageJob(store, shotImageJob(store, task.id));
  }
}
