import { portraitSvg, shotSvg } from "../content/svg.js";
import type { Context } from "../context.js";
import { MSG, refuse } from "../errors.js";
import { IMAGE_PRICE_FEN, PORTRAIT_PRICE_FEN } from "../money.js";
import { balanceFen, charge } from "../store/balances.js";
import {
  drawingCount,
  failImage,
  storeImage,
  imageRow,
  startImage,
  type ImageKind,
  type ImageRows,
} from "../store/images.js";
import { newRun, storeMedia } from "../store/media.js";
import type { AccountRow } from "../store/rows.js";
import { shotsLackingImages } from "../store/shots.js";
import type { Work } from "../work.js";
import { ownDrama, ownShot } from "./owned.js";
import { imageAnswer } from "./records.js";

// Shot first frames and character portraits: started on request, paid for
// only when finished.

/** How one kind of image is drawn, stored and paid for. */
interface ImageWork<K extends ImageKind> {
  folder: string;
  price: number;
  draw: (row: ImageRows[K], run: string) => string;
}

const IMAGES: { [K in ImageKind]: ImageWork<K> } = {
  shot: {
    folder: "shots",
    price: IMAGE_PRICE_FEN,
    draw: (shot, run) => shotSvg(`${shot.id} ${run}`, shot.shot_no, shot.scene, shot.dialogue),
  },
  portrait: {
    folder: "portraits",
    price: PORTRAIT_PRICE_FEN,
    draw: (c, run) => portraitSvg(`${c.id} ${run}`, c.name, c.role_type),
  },
};

/**
 * Starts drawing one image, unless one is under way: that starts nothing and
 * charges nothing. The balance is checked again when the image is finished;
 * only then is it paid.
 */
export function startDrawing(
  ctx: Context,
  work: Work,
  account: AccountRow,
  kind: ImageKind,
  row: { id: number; image_state: string },
): object {
  if (row.image_state === "generating") return { status: "generating" };
  if (balanceFen(ctx.db, account.id) < IMAGES[kind].price) return refuse(MSG.noBalance);
  start(ctx, work, kind, row.id);
  return { status: "generating" };
}

function start(ctx: Context, work: Work, kind: ImageKind, id: number): void {
  const run = newRun();
  startImage(ctx.db, kind, id, run);
  work.scheduleImage(kind, id, run);
}

/**
 * Background: the image is drawn and paid for in one transaction, unless it
 * was started again meanwhile (another run). Short of money it ends failed
 * and costs nothing.
 */
export function finishImage<K extends ImageKind>(
  ctx: Context,
  kind: K,
  id: number,
  run: string,
): void {
  const db = ctx.db;
  const image: ImageWork<K> = IMAGES[kind];
  db.transaction(() => {
    const row = imageRow(db, kind, id);
    if (!row || row.image_state !== "generating" || row.image_run !== run) return;
    if (!charge(db, row.account_id, image.price)) {
      failImage(db, kind, id);
      return;
    }
    storeImage(db, kind, id, storeMedia(db, image.folder, id, image.draw(row, run)));
  })();
}

export function genImage(ctx: Context, work: Work, account: AccountRow, shotId: number): object {
  return startDrawing(ctx, work, account, "shot", ownShot(ctx, account, shotId));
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
  const lacking = shotsLackingImages(ctx.db, drama.id);
  if (lacking.length === 0) return { count: 0, shot_ids: [] };
  // Start only what the balance can pay for, counting images already being drawn.
  let affordable =
    Math.floor(balanceFen(ctx.db, account.id) / IMAGE_PRICE_FEN) - drawingCount(ctx.db, account.id);
  const shotIds: number[] = [];
  for (const shot of lacking) {
    if (shot.image_state === "generating") {
      shotIds.push(shot.id);
    } else if (affordable > 0) {
      start(ctx, work, "shot", shot.id);
      affordable -= 1;
      shotIds.push(shot.id);
    }
  }
  if (shotIds.length === 0) return refuse(MSG.noBalance);
  return { count: shotIds.length, shot_ids: shotIds };
}
