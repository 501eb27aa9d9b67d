import { randomBytes } from "node:crypto";
import type { ShotDraft } from "../content/shots.js";
import type { Db } from "./db.js";

// Writes that more than one operation makes, each statement defined once here.

/** A random part for image runs and media names. */
export const newRun = (): string => randomBytes(8).toString("hex");

/**
 * Takes `fen` from the account if it has that much. Callers run it inside
 * their transaction, so the charge and the result it pays for land together.
 */
export function charge(db: Db, accountId: number, fen: number): boolean {
  const info = db
    .prepare("UPDATE accounts SET balance_fen = balance_fen - ? WHERE id = ? AND balance_fen >= ?")
    .run(fen, accountId, fen);
  return info.changes === 1;
}

export interface NewEpisode {
  dramaId: number;
  episodeNo: number;
  title: string;
  synopsis: string;
  status: "pending" | "queued" | "review";
  script?: string;
}

export function insertEpisode(db: Db, episode: NewEpisode): number {
  const info = db
    .prepare(
      "INSERT INTO episodes (drama_id, episode_no, title, synopsis, status, script) VALUES (?, ?, ?, ?, ?, ?)",
    )
    .run(
      episode.dramaId,
      episode.episodeNo,
      episode.title,
      episode.synopsis,
      episode.status,
      episode.script ?? null,
    );
  return Number(info.lastInsertRowid);
}

/** A written screenplay: stored and ready for review. */
export function storeScript(db: Db, episodeId: number, script: string): void {
  db.prepare("UPDATE episodes SET script = ?, status = 'review' WHERE id = ?").run(
    script,
    episodeId,
  );
}

export function setEpisodeStatus(db: Db, episodeId: number, status: "generating" | "failed"): void {
  db.prepare("UPDATE episodes SET status = ? WHERE id = ?").run(status, episodeId);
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

export function finishJob(db: Db, jobId: number, costFen: number | null): void {
  db.prepare("UPDATE jobs SET state = 'done', cost_fen = ? WHERE id = ?").run(costFen, jobId);
}

export function insertShots(db: Db, episodeId: number, drafts: readonly ShotDraft[]): void {
  const insert = db.prepare(
    `INSERT INTO shots (episode_id, shot_no, scene, dialogue, visual_prompt, camera, duration_sec, status)
     VALUES (?, ?, ?, ?, ?, ?, ?, 'draft')`,
  );
  for (const d of drafts) {
    insert.run(
      episodeId,
      d.shot_no,
      d.scene,
      d.dialogue,
      d.visual_prompt,
      d.camera,
      d.duration_sec,
    );
  }
}

/** Stores an SVG under a fresh name in `folder`; answers its media path. */
export function storeMedia(db: Db, folder: string, id: number, svg: string): string {
  const path = `${folder}/${id}-${newRun()}.svg`;
  db.prepare("INSERT INTO media (path, content_type, body) VALUES (?, 'image/svg+xml', ?)").run(
    path,
    svg,
  );
  return path;
}

export function storeWorld(db: Db, dramaId: number, document: string): void {
  db.prepare("UPDATE dramas SET style_prompt = ? WHERE id = ?").run(document, dramaId);
}

export function storeCover(db: Db, dramaId: number, path: string): void {
  db.prepare("UPDATE dramas SET cover_path = ?, cover_pending = 0 WHERE id = ?").run(path, dramaId);
}
