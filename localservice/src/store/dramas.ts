import type { Person } from "../content/cast.js";
import type { Db } from "./db.js";
import type { DramaRow } from "./rows.js";

export const dramaById = (db: Db, id: number) =>
  db.prepare("SELECT * FROM dramas WHERE id = ?").get(id) as DramaRow | undefined;

/** Another account's drama reads as missing. */
export const dramaOwnedBy = (db: Db, accountId: number, id: number) =>
  db.prepare("SELECT * FROM dramas WHERE id = ? AND account_id = ?").get(id, accountId) as
    DramaRow | undefined;

/** Newest first. */
export const dramasOf = (db: Db, accountId: number) =>
  db
    .prepare("SELECT * FROM dramas WHERE account_id = ? ORDER BY id DESC")
    .all(accountId) as DramaRow[];

export interface NewDrama {
  title: string;
  genres: string[];
  logline: string;
  tone: string | null;
  episodeCount: number;
  durationSec: number;
}

/** Answers the new id; the seed and cast, made from it, follow with `setCast`. */
export function insertDrama(db: Db, accountId: number, fields: NewDrama, createdAt: number) {
  const info = db
    .prepare(
      `INSERT INTO dramas (account_id, title, logline, genre_json, tone, episode_count, duration_sec,
         seed, cast_json, created_at) VALUES (?, ?, ?, ?, ?, ?, ?, 0, '[]', ?)`,
    )
    .run(
      accountId,
      fields.title,
      fields.logline,
      JSON.stringify(fields.genres),
      fields.tone,
      fields.episodeCount,
      fields.durationSec,
      createdAt,
    );
  return Number(info.lastInsertRowid);
}

export function setCast(db: Db, dramaId: number, seed: number, cast: Person[]): void {
  db.prepare("UPDATE dramas SET seed = ?, cast_json = ? WHERE id = ?").run(
    seed,
    JSON.stringify(cast),
    dramaId,
  );
}

/** How many episodes it has, and how many of its jobs are not finished. */
export const dramaProgress = (db: Db, dramaId: number) =>
  db
    .prepare(
      `SELECT (SELECT COUNT(*) FROM episodes WHERE drama_id = ?) AS episodes,
              (SELECT COUNT(*) FROM jobs WHERE drama_id = ? AND state IN ('queued', 'running')) AS busy`,
    )
    .get(dramaId, dramaId) as { episodes: number; busy: number };

export function storeWorld(db: Db, dramaId: number, document: string): void {
  db.prepare("UPDATE dramas SET style_prompt = ? WHERE id = ?").run(document, dramaId);
}

export function storeCover(db: Db, dramaId: number, path: string): void {
  db.prepare("UPDATE dramas SET cover_path = ?, cover_pending = 0 WHERE id = ?").run(path, dramaId);
}

/** Dramas whose cover is still to be drawn. */
export const pendingCovers = (db: Db) =>
  (db.prepare("SELECT id FROM dramas WHERE cover_pending = 1").all() as { id: number }[]).map(
    (row) => row.id,
  );
