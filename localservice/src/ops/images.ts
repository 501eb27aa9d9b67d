import type { Context } from "../context.js";
import { refuse } from "../errors.js";
import { IMAGE_PRICE_FEN } from "../money.js";
import { balanceFen, ownDrama, ownShot } from "../store/reads.js";
import type { AccountRow, ShotRow } from "../store/rows.js";
import { newRun } from "../store/writes.js";
import { NO_BALANCE, type Work } from "../work.js";
import { imageAnswer } from "./records.js";

/** Starts drawing one shot's first frame. */
function startShot(ctx: Context, work: Work, shot: ShotRow): void {
  const run = newRun();
  ctx.db
    .prepare(
      "UPDATE shots SET image_state = 'generating', image_run = ?, status = 'generating' WHERE id = ?",
    )
    .run(run, shot.id);
  work.scheduleShotImage(shot.id, run);
}

/** Images being drawn for the account now: each will be paid when it is finished. */
function drawingCount(ctx: Context, accountId: number): number {
  const { drawing } = ctx.db
    .prepare(
      `SELECT (SELECT COUNT(*) FROM shots s JOIN episodes e ON e.id = s.episode_id JOIN dramas d ON d.id = e.drama_id
               WHERE d.account_id = ? AND s.image_state = 'generating')
            + (SELECT COUNT(*) FROM characters c JOIN dramas d ON d.id = c.drama_id
               WHERE d.account_id = ? AND c.image_state = 'generating') AS drawing`,
    )
    .get(accountId, accountId) as { drawing: number };
  return drawing;
}

/** Asking for an image already being drawn starts nothing and charges nothing. */
export function genImage(ctx: Context, work: Work, account: AccountRow, shotId: number): object {
  const shot = ownShot(ctx, account, shotId);
  if (shot.image_state === "generating") return { status: "generating" };
  // Checked again when the image is finished; only then is it paid.
  if (balanceFen(ctx.db, account.id) < IMAGE_PRICE_FEN) return refuse(NO_BALANCE);
  startShot(ctx, work, shot);
  return { status: "generating" };
}

export function imageStatus(
  ctx: Context,
  account: AccountRow,
  shotId: number,
  baseUrl: string,
): object {
  const shot = ownShot(ctx, account, shotId);
  return imageAnswer(shot.image_state, shot.image_path, baseUrl);
}

export function genAllImages(ctx: Context, work: Work, account: AccountRow, id: number): object {
  const drama = ownDrama(ctx, account, id);
  const lacking = ctx.db
    .prepare(
      `SELECT s.* FROM shots s JOIN episodes e ON e.id = s.episode_id
       WHERE e.drama_id = ? AND s.image_state != 'done' ORDER BY e.episode_no, e.id, s.shot_no, s.id`,
    )
    .all(drama.id) as ShotRow[];
  if (lacking.length === 0) return { count: 0, shot_ids: [] };
  // Start only what the balance can pay for, counting images already being drawn.
  let affordable =
    Math.floor(balanceFen(ctx.db, account.id) / IMAGE_PRICE_FEN) - drawingCount(ctx, account.id);
  const shotIds: number[] = [];
  for (const shot of lacking) {
    if (shot.image_state === "generating") {
      shotIds.push(shot.id);
    } else if (affordable > 0) {
      startShot(ctx, work, shot);
      affordable -= 1;
      shotIds.push(shot.id);
    }
  }
  if (shotIds.length === 0) return refuse(NO_BALANCE);
  return { count: shotIds.length, shot_ids: shotIds };
}
