// Every image the service renders, a shot's first frame or a character's
// portrait, follows one life here: start (mark it generating, add its task
// entry), the start request, a status poll every 8 s, and the end, finished
// with an image (balance refreshed) or failed. Only the store's actions are
// called.

import { notDone, refusal } from "../../core/answers";
import type { Answer, ImageStatusAnswer } from "../../core/api";
import { mayHaveArrived } from "../../core/network";
import { currentShots } from "../model/selectors";
import {
  idKey,
  sameId,
  shotKey,
  type Id,
  type ImageState,
  type ShotRecord,
  type TaskEntry,
} from "../model/records";
import type { WorkspaceStore } from "../model/store";
import { isWorking, statusOutcome } from "./imageStates";

export const IMAGE_POLL_MS = 8000;

/** One image's requests and where its state lives. */
interface ImageJob {
  /** The poll's key and the id of its task entries. */
  key: Id;
  start: () => Promise<Answer>;
  /** `signal` ends the request with its poll's tick. */
  status: (signal?: AbortSignal) => Promise<ImageStatusAnswer>;
  setImage: (state: ImageState) => void;
  /** Shown when the start is refused without a text of its own. */
  refusalFallback: string;
  /** What did not happen when the start got no answer and the service had not begun. */
  notStarted: string;
}

function shotJob(store: WorkspaceStore, key: Id): ImageJob {
  return {
    key,
    start: () => store.api.drama.genImage(key),
    status: (signal) =>
      signal ? store.api.drama.imageStatus(key, { signal }) : store.api.drama.imageStatus(key),
    setImage: (state) => store.setShotImage(key, state),
    refusalFallback: "出图失败",
    notStarted: "首帧没有开始生成",
  };
}

/** The task entry and poll key of a character's portrait. */
export function portraitTaskId(characterId: Id): string {
  return `c${characterId}`;
}

function portraitJob(store: WorkspaceStore, characterId: Id): ImageJob {
  return {
    key: portraitTaskId(characterId),
    start: () => store.api.drama.genCharImage(characterId),
    status: (signal) =>
      signal
        ? store.api.drama.charImageStatus(characterId, { signal })
        : store.api.drama.charImageStatus(characterId),
    setImage: (state) => store.setPortrait(characterId, state),
    refusalFallback: "人设图生成失败",
    notStarted: "人设图没有开始生成",
  };
}

/** "镜头 " number " — 分镜图"; the number is left out when the shot is unknown. */
export function shotTaskTitle(shot: ShotRecord | undefined): string {
  return `镜头 ${shot?.shot_no ?? ""} — 分镜图`;
}

function shotTask(key: Id, shot: ShotRecord | undefined): TaskEntry {
  return { id: key, title: shotTaskTitle(shot), state: "run" };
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

// ---- the life of one image ----

/** Marks the image generating; an earlier generation's poll would report on the image being replaced. */
function begin(store: WorkspaceStore, job: ImageJob): void {
  store.stopPoll(idKey(job.key));
  job.setImage({ status: "generating" });
}

/** Sends the start request; the poll follows only when the service accepted it. */
async function send(store: WorkspaceStore, job: ImageJob): Promise<void> {
  let reply: Answer;
  try {
    reply = await job.start();
  } catch (error) {
    if (mayHaveArrived(error)) {
      // The service may have begun (and will charge for) the image: ask it, never start again.
      await confirmStart(store, job, error);
    } else {
      // Nothing reached the service: no poll follows, so the image must not stay "generating".
      finish(store, job, { status: "failed" });
      store.alert(notDone(job.notStarted, error));
    }
    return;
  }
  // A refusal (for example too little balance) starts nothing on the service,
  // whose status would then never turn "done" or "failed".
  if (reply.ok !== true) {
    finish(store, job, { status: "failed" });
    store.alert(refusal(reply, job.refusalFallback));
    return;
  }
  poll(store, job);
}

/**
 * A start that got no answer: the service's status says whether it began.
 * Working → the usual poll; finished → shown; not begun → said, and the
 * buttons are free again. Without a status answer either, the poll asks on.
 */
async function confirmStart(store: WorkspaceStore, job: ImageJob, error: unknown): Promise<void> {
  let reply: ImageStatusAnswer;
  try {
    reply = await job.status();
  } catch {
    poll(store, job, error);
    return;
  }
  if (!store.live) return;
  if (!settle(store, job, reply, error)) poll(store, job);
}

/**
 * What a status answer ends: true when the image is finished, failed, or (for
 * a start that got no answer, `unconfirmed`) was never begun.
 */
function settle(
  store: WorkspaceStore,
  job: ImageJob,
  reply: ImageStatusAnswer,
  unconfirmed?: unknown,
): boolean {
  const outcome = statusOutcome(reply);
  if (outcome) {
    store.stopPoll(idKey(job.key));
    finish(store, job, outcome);
    // The balance is asked for in a task of its own: sending a request costs the web view
    // several milliseconds, which would otherwise come before the new image is drawn.
    if (outcome.status === "done") setTimeout(() => void store.refreshBalance(), 0);
    return true;
  }
  if (unconfirmed !== undefined && !isWorking(reply)) {
    store.stopPoll(idKey(job.key));
    finish(store, job, { status: "failed" });
    store.alert(notDone(job.notStarted, unconfirmed));
    return true;
  }
  return false;
}

/**
 * Polls without limit until the status is done with an image or failed. After
 * a start that got no answer (`unconfirmed`, its failure), a status that shows
 * no work under way means the start never arrived.
 */
function poll(store: WorkspaceStore, job: ImageJob, unconfirmed?: unknown): void {
  const pollKey = idKey(job.key);
  let doubt = unconfirmed;
  store.startPoll(pollKey, IMAGE_POLL_MS, async (run) => {
    let reply;
    try {
      reply = await job.status(run.signal);
    } catch {
      return; // this tick only
    }
    // A poll replaced by a newer generation of the same image has no say.
    if (!run.active) return;
    if (!settle(store, job, reply, doubt) && isWorking(reply)) doubt = undefined;
  });
}

function finish(store: WorkspaceStore, job: ImageJob, outcome: ImageState): void {
  job.setImage(outcome);
  store.setTaskState(job.key, outcome.status === "done" ? "done" : "fail");
}

// ---- the entry points ----

/** The "✨ 生成首帧" / "重新生成首帧" buttons. */
export async function startShotImage(store: WorkspaceStore, shot: ShotRecord): Promise<void> {
  const key = shotKey(shot);
  const job = shotJob(store, key);
  begin(store, job);
  store.pushTask(shotTask(key, shot));
  store.openDock();
  await send(store, job);
}

/** A character keeps one task entry: a new start moves it to the head. The dock stays as it is. */
export async function startPortrait(store: WorkspaceStore, characterId: Id): Promise<void> {
  const job = portraitJob(store, characterId);
  const character = store.getState().characterList.find((c) => sameId(c.id, characterId));
  begin(store, job);
  store.removeTasks(job.key);
  store.pushTask({
    id: job.key,
    title: `${character ? (character.name ?? "") : "角色"} — 人设图`,
    state: "run",
  });
  await send(store, job);
}

/** "✨ 一键出图" and its other entry points (model/actions.ts): the service picks the shots. */
export async function startAllImages(store: WorkspaceStore): Promise<void> {
  let reply;
  try {
    reply = await store.api.drama.genAllImages(store.dramaId);
  } catch (error) {
    if (!mayHaveArrived(error)) {
      store.alert(notDone("批量出图失败", error));
      return;
    }
    store.alert(`${notDone("批量出图没有收到回应", error)}。服务已开始的分镜图会照常显示进度`);
    await followStartedShots(store);
    return;
  }
  if (reply.ok !== true) {
    store.alert(refusal(reply, "批量出图失败"));
    return;
  }
  if (reply.count === 0) {
    store.alert("所有分镜都已出图");
    return;
  }
  store.openDock();
  follow(store, reply.shot_ids ?? []);
}

/** Shots the service is drawing: marked generating, listed in the dock, polled. */
function follow(store: WorkspaceStore, keys: readonly Id[]): void {
  for (const task of allImagesTasks(keys, currentShots(store.getState()))) {
    store.setShotImage(task.id, { status: "generating" });
    store.pushTask(task);
    poll(store, shotJob(store, task.id));
  }
}

/**
 * After a batch start without an answer: the drama as the service now has it
 * tells which of the episode's shots it is drawing; those are followed, and
 * nothing is started again.
 */
async function followStartedShots(store: WorkspaceStore): Promise<void> {
  await store.refreshDrama();
  if (!store.live) return;
  const images = store.getState().shotImages;
  const started = currentShots(store.getState())
    .filter((shot) => shot.status === "generating")
    .map(shotKey)
    .filter((key) => images[idKey(key)]?.status !== "generating");
  if (started.length === 0) return;
  store.openDock();
  follow(store, started);
}
