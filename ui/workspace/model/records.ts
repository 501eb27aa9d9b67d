// The workspace's own records (image states, task entries) and the pure rules
// it applies to the records the service sends. No state here: the store calls
// these.

import type { EpisodeRecord, Id, JobRecord, ShotRecord } from "../../core/records";
import { formatYuan } from "../../core/session";

export type {
  CharacterRecord,
  DramaRecord,
  EpisodeRecord,
  Id,
  JobRecord,
  ShotRecord,
} from "../../core/records";

/** The image state of a shot (`shotImages`) or of a portrait (`portraits`). */
export type ImageState =
  { status: "generating" } | { status: "done"; image: string } | { status: "failed" };

export type TaskState = "run" | "done" | "fail";

export interface TaskEntry {
  /** A job id, a `shotKey`, or "c" followed by a character id. */
  id: Id;
  title: string;
  state: TaskState;
  /** "script" for entries made from service jobs; absent for local ones. */
  kind?: "script";
  icon?: string;
  sub?: string;
}

/** The text form an id takes as a map key: 7 and "7" name the same entry. */
export function idKey(id: Id): string {
  return String(id);
}

/** Finding a record or task by id compares type and value. */
export function sameId(a: Id | null | undefined, b: Id | null | undefined): boolean {
  return a !== null && a !== undefined && a === b;
}

/** A shot's identity: `shot_id` when it is set (not empty, not zero), else `id`. */
export function shotKey(shot: ShotRecord): Id {
  const sid = shot.shot_id;
  if (sid !== undefined && sid !== null && sid !== "" && sid !== 0) return sid;
  return shot.id ?? "";
}

/** An episode's shots; a field of another type reads as absent. */
export function shotsOf(episode: EpisodeRecord | undefined): ShotRecord[] | undefined {
  return Array.isArray(episode?.shots) ? episode.shots : undefined;
}

export function isBusy(episode: EpisodeRecord): boolean {
  return episode.status === "generating" || episode.status === "queued";
}

export function isWritten(episode: EpisodeRecord): boolean {
  return episode.status === "review" || episode.has_script === true;
}

/**
 * Marks the episodes whose screenplay has just arrived: seen before with a
 * status other than "review", and "review" now. The first observation (no
 * previous statuses) marks nothing, so opening a finished drama plays no
 * arrival animation.
 */
export function detectArrivals(
  previous: ReadonlyMap<string, string>,
  episodes: readonly EpisodeRecord[],
): { statuses: Map<string, string>; arrived: string[] } {
  const statuses = new Map<string, string>();
  const arrived: string[] = [];
  for (const episode of episodes) {
    const key = idKey(episode.id);
    const status = episode.status ?? "";
    statuses.set(key, status);
    const before = previous.get(key);
    if (previous.size > 0 && before && before !== "review" && status === "review") {
      arrived.push(key);
    }
  }
  return { statuses, arrived };
}

/**
 * Whether a screenplay job has finished since the previous observation: one
 * that is "done" now and was not before (or was not listed yet). The first
 * observation (`previous` null) reports nothing: what finished before the
 * workspace opened is in the balance shown already.
 */
export function detectFinishedJobs(
  previous: ReadonlyMap<string, string> | null,
  jobs: readonly JobRecord[] | undefined,
): { states: Map<string, string>; finished: boolean } {
  const states = new Map<string, string>();
  let finished = false;
  for (const job of Array.isArray(jobs) ? jobs : []) {
    const key = idKey(job.id);
    const state = job.state ?? "";
    states.set(key, state);
    if (previous && state === "done" && previous.get(key) !== "done") finished = true;
  }
  return { states, finished };
}

function hasCost(cost: JobRecord["cost"]): cost is number | string {
  return (typeof cost === "string" && cost !== "") || (typeof cost === "number" && cost !== 0);
}

export function taskFromJob(job: JobRecord): TaskEntry {
  const base = { id: job.id, title: job.title ?? "", kind: "script" as const, icon: "📝" };
  switch (job.state) {
    case "running":
      return { ...base, state: "run", sub: "GPT · 剧本生成中" };
    case "queued":
      return { ...base, state: "run", sub: "排队中" };
    case "done":
      return {
        ...base,
        state: "done",
        sub: hasCost(job.cost) ? `完成 · ${formatYuan(Number(job.cost))}` : "完成",
      };
    case "failed":
      return { ...base, state: "fail", sub: "失败" };
    default:
      // An unknown job state counts as still running.
      return { ...base, state: "run", sub: "进行中" };
  }
}

/** Service jobs head the list in the service's order; local entries keep theirs behind. */
export function syncServerJobs(
  jobs: readonly JobRecord[] | undefined,
  tasks: readonly TaskEntry[],
): TaskEntry[] {
  const entries = Array.isArray(jobs) ? jobs.map(taskFromJob) : [];
  return [...entries, ...tasks.filter((t) => t.kind !== "script")];
}

/** The image map `loadDrama` rebuilds: every episode shot that carries an image. */
export function seedShotImages(episodes: readonly EpisodeRecord[]): Record<string, ImageState> {
  const images: Record<string, ImageState> = {};
  for (const episode of episodes) {
    for (const shot of shotsOf(episode) ?? []) {
      if (shot.image) images[idKey(shotKey(shot))] = { status: "done", image: shot.image };
    }
  }
  return images;
}
