import type { Db } from "./db.js";
import type { JobRow } from "./rows.js";

// Background work on a drama: its world document and its episodes' screenplays.
// A job is queued, running, then done (with what it cost) or failed.

export const jobById = (db: Db, id: number) =>
  db.prepare("SELECT * FROM jobs WHERE id = ?").get(id) as JobRow | undefined;

export function insertWorldJob(db: Db, dramaId: number): void {
  db.prepare(
    "INSERT INTO jobs (drama_id, kind, title, state) VALUES (?, 'world', '世界观设定', 'queued')",
  ).run(dramaId);
}

/** An episode's screenplay job: queued for the background, or done (and paid) at once. */
export function insertScriptJob(
  db: Db,
  job: { dramaId: number; episodeId: number; episodeNo: number; costFen?: number },
): void {
  db.prepare(
    "INSERT INTO jobs (drama_id, episode_id, kind, title, state, cost_fen) VALUES (?, ?, 'script', ?, ?, ?)",
  ).run(
    job.dramaId,
    job.episodeId,
    `第${job.episodeNo}集 剧本`,
    job.costFen === undefined ? "queued" : "done",
    job.costFen ?? null,
  );
}

export const hasRunningJob = (db: Db, dramaId: number): boolean =>
  db.prepare("SELECT 1 FROM jobs WHERE drama_id = ? AND state = 'running'").get(dramaId) !==
  undefined;

/** The drama's oldest queued job. */
export const nextQueuedJob = (db: Db, dramaId: number) =>
  db
    .prepare("SELECT * FROM jobs WHERE drama_id = ? AND state = 'queued' ORDER BY id LIMIT 1")
    .get(dramaId) as JobRow | undefined;

export function markJobRunning(db: Db, jobId: number): void {
  db.prepare("UPDATE jobs SET state = 'running' WHERE id = ?").run(jobId);
}

export function finishJob(db: Db, jobId: number, costFen: number | null): void {
  db.prepare("UPDATE jobs SET state = 'done', cost_fen = ? WHERE id = ?").run(costFen, jobId);
}

export function failJob(db: Db, jobId: number, error: string): void {
  db.prepare("UPDATE jobs SET state = 'failed', error = ? WHERE id = ?").run(error, jobId);
}

/** The episode's queued or running screenplay job, if any. */
export const openScriptJob = (db: Db, episodeId: number) =>
  db
    .prepare("SELECT id FROM jobs WHERE episode_id = ? AND state IN ('queued', 'running')")
    .get(episodeId) as { id: number } | undefined;

export function dropOpenScriptJobs(db: Db, episodeId: number): void {
  db.prepare("DELETE FROM jobs WHERE episode_id = ? AND state IN ('queued', 'running')").run(
    episodeId,
  );
}

/** How many times the episode's screenplay has been written. */
export const doneScriptJobs = (db: Db, episodeId: number) =>
  (
    db
      .prepare("SELECT COUNT(*) AS n FROM jobs WHERE episode_id = ? AND state = 'done'")
      .get(episodeId) as { n: number }
  ).n;

/** The drama's screenplay jobs, newest first (the world-setting job is not listed). */
export const scriptJobsOf = (db: Db, dramaId: number) =>
  db
    .prepare("SELECT * FROM jobs WHERE drama_id = ? AND kind != 'world' ORDER BY id DESC")
    .all(dramaId) as JobRow[];

/** After a restart: a job that was running is queued again. */
export function requeueRunningJobs(db: Db): void {
  db.prepare("UPDATE jobs SET state = 'queued' WHERE state = 'running'").run();
}

/** Dramas with a queued job. */
export const dramasWithQueuedJobs = (db: Db) =>
  (
    db.prepare("SELECT DISTINCT drama_id AS id FROM jobs WHERE state = 'queued'").all() as {
      id: number;
    }[]
  ).map((row) => row.id);
