import type { Db } from "./db.js";
import type { EpisodeRow } from "./rows.js";

export const episodeById = (db: Db, id: number) =>
  db.prepare("SELECT * FROM episodes WHERE id = ?").get(id) as EpisodeRow | undefined;

/** Another account's episode reads as missing. */
export const episodeOwnedBy = (db: Db, accountId: number, id: number) =>
  db
    .prepare(
      `SELECT e.* FROM episodes e JOIN dramas d ON d.id = e.drama_id
       WHERE e.id = ? AND d.account_id = ?`,
    )
    .get(id, accountId) as EpisodeRow | undefined;

/** In order of their numbers. */
export const episodesOf = (db: Db, dramaId: number) =>
  db
    .prepare("SELECT * FROM episodes WHERE drama_id = ? ORDER BY episode_no, id")
    .all(dramaId) as EpisodeRow[];

/** The highest episode number (null when there is none) and how many there are. */
export const episodeTally = (db: Db, dramaId: number) =>
  db
    .prepare("SELECT MAX(episode_no) AS last, COUNT(*) AS count FROM episodes WHERE drama_id = ?")
    .get(dramaId) as { last: number | null; count: number };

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

/** After a restart: an episode that was being written waits for its job again. */
export function requeueGeneratingEpisodes(db: Db): void {
  db.prepare("UPDATE episodes SET status = 'queued' WHERE status = 'generating'").run();
}
