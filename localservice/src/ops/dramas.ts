import { eraOf, makeCast } from "../content/cast.js";
import { hash } from "../content/random.js";
import { episodeSynopsis, episodeTitle, suggestSynopsis } from "../content/screenplay.js";
import { coverSvg } from "../content/svg.js";
import { worldDocument } from "../content/world.js";
import type { Context } from "../context.js";
import { refuse } from "../errors.js";
import {
  dramaById,
  dramasOf,
  insertDrama,
  setCast,
  storeCover,
  storeWorld,
  type NewDrama,
} from "../store/dramas.js";
import { episodeTally, insertEpisode } from "../store/episodes.js";
import { finishJob, insertScriptJob, insertWorldJob } from "../store/jobs.js";
import { storeMedia } from "../store/media.js";
import { dramaSeed, type AccountRow, type DramaRow, type JobRow } from "../store/rows.js";
import { finite, integer, optional, text, type Body } from "../validate.js";
import type { Work } from "../work.js";
import { ownDrama } from "./owned.js";
import { dramaListItem, dramaRecord } from "./records.js";

export const DEFAULT_EPISODE_COUNT = 6;
export const DEFAULT_DURATION_SEC = 90;
/** Screenplays written on creation; later episodes wait ("pending") for the user. */
export const AUTO_WRITTEN_EPISODES = 6;
const MAX_EPISODES = 200;

/** Stores a drama with its seed and cast (both derived from its id and title). */
export function addDrama(ctx: Context, accountId: number, fields: NewDrama): DramaRow {
  const id = insertDrama(ctx.db, accountId, fields, ctx.clock());
  const seed = hash(`${id} ${fields.title}`);
  setCast(ctx.db, id, seed, makeCast(seed, eraOf(fields.genres, fields.logline)));
  return dramaById(ctx.db, id)!;
}

/** A new episode; a queued one gets its screenplay job. */
function addEpisodeRow(
  ctx: Context,
  drama: DramaRow,
  no: number,
  synopsis: string,
  queued: boolean,
) {
  const episodeId = insertEpisode(ctx.db, {
    dramaId: drama.id,
    episodeNo: no,
    title: episodeTitle(dramaSeed(drama), no),
    synopsis,
    status: queued ? "queued" : "pending",
  });
  if (queued) insertScriptJob(ctx.db, { dramaId: drama.id, episodeId, episodeNo: no });
}

function readGenres(value: unknown): string[] {
  if (value === undefined || value === null) return [];
  if (!Array.isArray(value) || value.length > 8) return refuse("题材最多 8 个");
  return value
    .map((item) => text(item, { max: 12, message: "每个题材最多 12 个字" }))
    .filter((item) => item !== "");
}

function readNewDrama(body: Body): NewDrama {
  const title = text(body.title, {
    max: 40,
    message: "请填写剧名和一句话故事",
    tooLong: "剧名最多 40 个字",
  });
  const logline = text(body.logline, {
    max: 300,
    message: "请填写剧名和一句话故事",
    tooLong: "一句话故事最多 300 个字",
  });
  const genres = readGenres(body.genre);
  const tone = optional(body.tone, (v) => text(v, { max: 20, message: "基调最多 20 个字" }));
  const episodeCount =
    optional(body.episode_count, (v) => integer(v, 1, 100, "集数需为 1 到 100 的整数")) ??
    DEFAULT_EPISODE_COUNT;
  const durationSec = Math.round(
    optional(body.duration_sec, (v) => finite(v, 10, 3600, "每集时长需在 10 秒到 60 分钟之间")) ??
      DEFAULT_DURATION_SEC,
  );
  return { title, logline, genres, tone: tone ?? null, episodeCount, durationSec };
}

export function list(ctx: Context, account: AccountRow, baseUrl: string): object {
  return { dramas: dramasOf(ctx.db, account.id).map((row) => dramaListItem(ctx, row, baseUrl)) };
}

export function get(ctx: Context, account: AccountRow, id: number, baseUrl: string): object {
  return { drama: dramaRecord(ctx, ownDrama(ctx, account, id), baseUrl) };
}

export function create(ctx: Context, work: Work, account: AccountRow, body: Body): object {
  const fields = readNewDrama(body);
  const db = ctx.db;
  const dramaId = db.transaction(() => {
    const drama = addDrama(ctx, account.id, fields);
    insertWorldJob(db, drama.id);
    for (let no = 1; no <= fields.episodeCount; no++) {
      const synopsis = episodeSynopsis(dramaSeed(drama), no);
      addEpisodeRow(ctx, drama, no, synopsis, no <= AUTO_WRITTEN_EPISODES);
    }
    return drama.id;
  })();
  work.pump(dramaId);
  work.scheduleCover(dramaId);
  return { drama_id: dramaId };
}

export function addEpisode(
  ctx: Context,
  work: Work,
  account: AccountRow,
  id: number,
  body: Body,
): object {
  const drama = ownDrama(ctx, account, id);
  const synopsis = text(body.synopsis, {
    max: 300,
    message: "请用一句话写下这一集的剧情",
    tooLong: "剧情最多 300 个字",
  });
  const { last, count } = episodeTally(ctx.db, drama.id);
  if (count >= MAX_EPISODES) return refuse(`每部短剧最多 ${MAX_EPISODES} 集`);
  const no = (last ?? 0) + 1;
  ctx.db.transaction(() => addEpisodeRow(ctx, drama, no, synopsis, true))();
  work.pump(drama.id);
  return { episode_no: no };
}

export function suggestEpisode(ctx: Context, account: AccountRow, id: number): object {
  const drama = ownDrama(ctx, account, id);
  const { last } = episodeTally(ctx.db, drama.id);
  return { synopsis: suggestSynopsis(dramaSeed(drama), last ?? 0) };
}

/** Background: the world document is written (it costs nothing). */
export function writeWorld(ctx: Context, job: JobRow): void {
  const db = ctx.db;
  const drama = dramaById(db, job.drama_id)!;
  db.transaction(() => {
    storeWorld(db, drama.id, worldDocument(dramaSeed(drama)));
    finishJob(db, job.id, null);
  })();
}

/** Background: the cover is drawn, unless the drama is gone or has one. */
export function drawCover(ctx: Context, dramaId: number): void {
  const drama = dramaById(ctx.db, dramaId);
  if (!drama || !drama.cover_pending) return;
  ctx.db.transaction(() => {
    const svg = coverSvg(`${drama.id} ${drama.title}`, drama.title, JSON.parse(drama.genre_json));
    storeCover(ctx.db, drama.id, storeMedia(ctx.db, "covers", drama.id, svg));
  })();
}
