// First-frame images of storyboard shots: one shot at a time or every shot
// still lacking an image, each followed by its own status poll.

import { idKey, sameId, shotKey, type Id, type ShotRecord, type TaskEntry } from "./records";
import { currentShots } from "./selectors";
import { statusOutcome } from "./imageStates";
import type { WorkspaceStore } from "./store";

export const SHOT_POLL_MS = 8000;

/** "镜头 " number " — 分镜图"; the number is left out when the shot is unknown. */
export function shotTaskTitle(shot: ShotRecord | undefined): string {
  return `镜头 ${shot?.shot_no ?? ""} — 分镜图`;
}

function shotTask(key: Id, shot: ShotRecord | undefined): TaskEntry {
  return { id: key, title: shotTaskTitle(shot), state: "run" };
}

/** The "✨ 生成首帧" / "重新生成首帧" buttons. */
export async function startShotImage(store: WorkspaceStore, shot: ShotRecord): Promise<void> {
  const key = shotKey(shot);
  // An earlier generation's poll would report on the image being replaced.
  store.stopPoll(idKey(key));
  store.setShotImage(key, { status: "generating" });
  store.pushTask(shotTask(key, shot));
  store.openDock();
  let reply;
  try {
    reply = await store.api.drama.genImage(key);
  } catch {
    markShotFailed(store, key);
    return;
  }
  // A refusal (for example too little balance) would otherwise leave the shot
  // spinning until the service reports it failed, if it ever does.
  if (reply?.ok !== true) {
    markShotFailed(store, key);
    store.alert(typeof reply?.error === "string" && reply.error ? reply.error : "出图失败");
    return;
  }
  pollShotImage(store, key);
}

function markShotFailed(store: WorkspaceStore, key: Id): void {
  store.setShotImage(key, { status: "failed" });
  store.setTaskState(key, "fail");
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
  let reply;
  try {
    reply = await store.api.drama.genAllImages(store.dramaId);
  } catch {
    store.alert("批量出图失败");
    return;
  }
  if (reply.ok !== true) {
    store.alert(typeof reply.error === "string" && reply.error ? reply.error : "批量出图失败");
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
    pollShotImage(store, task.id);
  }
}

/** Polls one shot's image until it is done with an image or failed. */
export function pollShotImage(store: WorkspaceStore, key: Id): void {
  store.startPoll(idKey(key), SHOT_POLL_MS, async (run) => {
    let reply;
    try {
      reply = await store.api.drama.imageStatus(key);
    } catch {
      return; // this tick only
    }
    // A poll replaced by a newer generation of the same shot has no say.
    const outcome = run.active ? statusOutcome(reply) : null;
    if (!outcome) return;
    store.stopPoll(idKey(key));
    store.setShotImage(key, outcome);
    store.setTaskState(key, outcome.status === "done" ? "done" : "fail");
    if (outcome.status === "done") void store.refreshBalance();
  });
}
