import type { Db } from "./db.js";
import type { CharacterRow, ShotRow } from "./rows.js";

// The image a shot (its first frame) or a character (its portrait) has:
// `image_state` none → generating → done or failed, `image_run` naming the
// drawing under way so that a later start supersedes an earlier one.

export type ImageKind = "shot" | "portrait";

/** The row an image belongs to, as each kind stores it. */
export interface ImageRows {
  shot: ShotRow;
  portrait: CharacterRow;
}

const SQL = {
  shot: {
    start:
      "UPDATE shots SET image_state = 'generating', image_run = ?, status = 'generating' WHERE id = ?",
    /** With the `account_id` that pays. */
    select: `SELECT s.*, d.account_id FROM shots s JOIN episodes e ON e.id = s.episode_id
             JOIN dramas d ON d.id = e.drama_id WHERE s.id = ?`,
    failed: "UPDATE shots SET image_state = 'failed', status = 'failed' WHERE id = ?",
    done: "UPDATE shots SET image_state = 'done', status = 'review', image_path = ? WHERE id = ?",
    generating: "SELECT id, image_run FROM shots WHERE image_state = 'generating'",
  },
  portrait: {
    start: "UPDATE characters SET image_state = 'generating', image_run = ? WHERE id = ?",
    select: `SELECT c.*, d.account_id FROM characters c JOIN dramas d ON d.id = c.drama_id
             WHERE c.id = ?`,
    failed: "UPDATE characters SET image_state = 'failed' WHERE id = ?",
    done: "UPDATE characters SET image_state = 'done', image_path = ? WHERE id = ?",
    generating: "SELECT id, image_run FROM characters WHERE image_state = 'generating'",
  },
} as const;

export function startImage(db: Db, kind: ImageKind, id: number, run: string): void {
  db.prepare(SQL[kind].start).run(run, id);
}

/** The image's row with the account that pays for it. */
export const imageRow = <K extends ImageKind>(db: Db, kind: K, id: number) =>
  db.prepare(SQL[kind].select).get(id) as (ImageRows[K] & { account_id: number }) | undefined;

export function failImage(db: Db, kind: ImageKind, id: number): void {
  db.prepare(SQL[kind].failed).run(id);
}

export function storeImage(db: Db, kind: ImageKind, id: number, path: string): void {
  db.prepare(SQL[kind].done).run(path, id);
}

/** Images of this kind being drawn now, across every account. */
export const imagesDrawing = (db: Db, kind: ImageKind) =>
  db.prepare(SQL[kind].generating).all() as { id: number; image_run: string }[];

/** Images being drawn for the account now, of both kinds. */
export function drawingCount(db: Db, accountId: number): number {
  const { drawing } = db
    .prepare(
      `SELECT (SELECT COUNT(*) FROM shots s JOIN episodes e ON e.id = s.episode_id JOIN dramas d ON d.id = e.drama_id
               WHERE d.account_id = ? AND s.image_state = 'generating')
            + (SELECT COUNT(*) FROM characters c JOIN dramas d ON d.id = c.drama_id
               WHERE d.account_id = ? AND c.image_state = 'generating') AS drawing`,
    )
    .get(accountId, accountId) as { drawing: number };
  return drawing;
}
