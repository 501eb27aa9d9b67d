import type { ShotDraft } from "../content/shots.js";
import type { Db } from "./db.js";
import type { ShotRow } from "./rows.js";

/** Another account's shot reads as missing. */
export const shotOwnedBy = (db: Db, accountId: number, id: number) =>
  db
    .prepare(
      `SELECT s.* FROM shots s JOIN episodes e ON e.id = s.episode_id
       JOIN dramas d ON d.id = e.drama_id WHERE s.id = ? AND d.account_id = ?`,
    )
    .get(id, accountId) as ShotRow | undefined;

/** Every shot of the drama, episode after episode, each episode's in order of their numbers. */
export const shotsOfDrama = (db: Db, dramaId: number) =>
  db
    .prepare(
      `SELECT s.* FROM shots s JOIN episodes e ON e.id = s.episode_id
       WHERE e.drama_id = ? ORDER BY e.episode_no, e.id, s.shot_no, s.id`,
    )
    .all(dramaId) as ShotRow[];

/** The drama's shots without a finished image, episode by episode. */
export const shotsLackingImages = (db: Db, dramaId: number) =>
  db
    .prepare(
      `SELECT s.* FROM shots s JOIN episodes e ON e.id = s.episode_id
       WHERE e.drama_id = ? AND s.image_state != 'done' ORDER BY e.episode_no, e.id, s.shot_no, s.id`,
    )
    .all(dramaId) as ShotRow[];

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

/** The episode's shots become these; run it inside a transaction. */
export function replaceShots(db: Db, episodeId: number, drafts: readonly ShotDraft[]): void {
  db.prepare("DELETE FROM shots WHERE episode_id = ?").run(episodeId);
  insertShots(db, episodeId, drafts);
}
