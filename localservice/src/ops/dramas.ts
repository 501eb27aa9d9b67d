import { eraOf, makeCast } from "../content/cast.js";
import { hash } from "../content/random.js";
import { episodeSynopsis, episodeTitle, suggestSynopsis } from "../content/screenplay.js";
import type { Context } from "../context.js";
import { refuse } from "../errors.js";
import { dramaById, ownDrama } from "../store/reads.js";
import { dramaSeed, type AccountRow, type DramaRow } from "../store/rows.js";
import { insertEpisode, insertScriptJob } from "../store/writes.js";
import { finite, integer, optional, text, type Body } from "../validate.js";
import type { Work } from "../work.js";
import { dramaListItem, dramaRecord } from "./records.js";

export const DEFAULT_EPISODE_COUNT = 6;
export const DEFAULT_DURATION_SEC = 90;
/** Screenplays written on creation; later episodes wait ("pending") for the user. */
export const AUTO_WRITTEN_EPISODES = 6;
const MAX_EPISODES = 200;

export interface NewDrama {
  title: string;
  logline: string;
  genres: string[];
  tone: string | null;
  episodeCount: number;
  durationSec: number;
}

/** Stores a drama with its seed and cast (both derived from its id and title). */
export function insertDrama(ctx: Context, accountId: number, fields: NewDrama): DramaRow {
  const db = ctx.db;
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
      ctx.clock(),
    );
  const id = Number(info.lastInsertRowid);
  const seed = hash(`${id} ${fields.title}`);
  const cast = makeCast(seed, eraOf(fields.genres, fields.logline));
  db.prepare("UPDATE dramas SET seed = ?, cast_json = ? WHERE id = ?").run(
    seed,
    JSON.stringify(cast),
    id,
  );
  return dramaById(db, id)!;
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
  const rows = ctx.db
    .prepare("SELECT * FROM dramas WHERE account_id = ? ORDER BY id DESC")
    .all(account.id) as DramaRow[];
  return { dramas: rows.map((row) => dramaListItem(ctx, row, baseUrl)) };
}

export function get(ctx: Context, account: AccountRow, id: number, baseUrl: string): object {
  return { drama: dramaRecord(ctx, ownDrama(ctx, account, id), baseUrl) };
}

export function create(ctx: Context, work: Work, account: AccountRow, body: Body): object {
  const fields = readNewDrama(body);
  const db = ctx.db;
  const dramaId = db.transaction(() => {
    const drama = insertDrama(ctx, account.id, fields);
    db.prepare(
      "INSERT INTO jobs (drama_id, kind, title, state) VALUES (?, 'world', '世界观设定', 'queued')",
    ).run(drama.id);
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
  const { last, count } = ctx.db
    .prepare("SELECT MAX(episode_no) AS last, COUNT(*) AS count FROM episodes WHERE drama_id = ?")
    .get(drama.id) as { last: number | null; count: number };
  if (count >= MAX_EPISODES) return refuse(`每部短剧最多 ${MAX_EPISODES} 集`);
  const no = (last ?? 0) + 1;
  ctx.db.transaction(() => addEpisodeRow(ctx, drama, no, synopsis, true))();
  work.pump(drama.id);
  return { episode_no: no };
}

export function suggestEpisode(ctx: Context, account: AccountRow, id: number): object {
  const drama = ownDrama(ctx, account, id);
  const { last } = ctx.db
    .prepare("SELECT MAX(episode_no) AS last FROM episodes WHERE drama_id = ?")
    .get(drama.id) as { last: number | null };
  return { synopsis: suggestSynopsis(dramaSeed(drama), last ?? 0) };
}
