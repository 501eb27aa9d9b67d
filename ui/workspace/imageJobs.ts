// One image the service renders, a shot's first frame or a portrait: the start
// request, then a status poll until it is done with an image or failed.

import type { Envelope } from "../core/api";
import { refusal } from "../core/answers";
import { statusOutcome } from "./imageStates";
import type { Id, ImageState } from "./records";
import type { WorkspaceStore } from "./store";

export const IMAGE_POLL_MS = 8000;

export interface ImageJob {
  /** The poll's key; a new start under it replaces the poll of an earlier one. */
  pollKey: string;
  /** The id of the image's task entries. */
  taskId: Id;
  start: () => Promise<Envelope>;
  status: () => Promise<unknown>;
  setImage: (state: ImageState) => void;
  /** Shown when the start is refused without a text of its own. */
  refusalFallback: string;
}

/** Sends the start request; the poll follows only when the service accepted it. */
export async function startImageJob(store: WorkspaceStore, job: ImageJob): Promise<void> {
  let reply: Envelope | null;
  try {
    reply = await job.start();
  } catch {
    // Without an answer no poll follows, so the image must not stay "generating".
    failImageJob(store, job);
    return;
  }
  // A refusal (for example too little balance) starts nothing on the service,
  // whose status would then never turn "done" or "failed".
  if (reply?.ok !== true) {
    failImageJob(store, job);
    store.alert(refusal(reply ?? {}, job.refusalFallback));
    return;
  }
  pollImageJob(store, job);
}

function failImageJob(store: WorkspaceStore, job: ImageJob): void {
  job.setImage({ status: "failed" });
  store.setTaskState(job.taskId, "fail");
}

/** Polls without limit until the status is done with an image or failed. */
export function pollImageJob(store: WorkspaceStore, job: ImageJob): void {
  store.startPoll(job.pollKey, IMAGE_POLL_MS, async (run) => {
    let reply;
    try {
      reply = await job.status();
    } catch {
      return; // this tick only
    }
    // A poll replaced by a newer generation of the same image has no say.
    const outcome = run.active ? statusOutcome(reply) : null;
    if (!outcome) return;
    store.stopPoll(job.pollKey);
    job.setImage(outcome);
    store.setTaskState(job.taskId, outcome.status === "done" ? "done" : "fail");
    if (outcome.status === "done") void store.refreshBalance();
  });
}
