import type { Account } from "./accounts.js";
import type { Person } from "./content/cast.js";
import type { ShotDraft } from "./content/shots.js";
import type { DramaSeed } from "./content/world.js";
import type { Context } from "./context.js";
import { MSG, refuse } from "./errors.js";
import { toYuan } from "./money.js";

// Rows as stored, and the records the client reads, built from them.

export interface DramaRow {
  id: number;
  account_id: number;
  title: string;
  logline: string;
  genre_json: string;
  tone: string | null;
  episode_count: number;
  duration_sec: number;
  seed: number;
  cast_json: string;
  style_prompt: string;
  cover_path: string | null;
  cover_pending: number;
  created_at: number;
}

export interface EpisodeRow {
  id: number;
  drama_id: number;
  episode_no: number;
  title: string;
  synopsis: string;
  status: string;
  script: string | null;
}

export interface ShotRow extends ShotDraft {
  id: number;
  episode_id: number;
  status: string;
  image_state: string;
  image_run: string | null;
  image_path: string | null;
}

export interface CharacterRow {
  id: number;
  drama_id: number;
  name: string;
  role_type: string;
  age: number | null;
  appearance_prompt: string;
  voice: string;
  image_state: string;
  image_run: string | null;
  image_path: string | null;
}

export interface JobRow {
  id: number;
  drama_id: number;
  episode_id: number | null;
  kind: "world" | "script";
  title: string;
  state: "queued" | "running" | "done" | "failed";
  cost_fen: number | null;
  error: string | null;
}

export function dramaSeed(row: DramaRow): DramaSeed {
  return {
    title: row.title,
    logline: row.logline,
    genres: JSON.parse(row.genre_json) as string[],
    episodeCount: row.episode_count,
    durationSec: row.duration_sec,
    seed: row.seed,
    cast: JSON.parse(row.cast_json) as Person[],
  };
}

export const mediaUrl = (baseUrl: string, path: string | null): string | undefined =>
  path ? `${baseUrl}/media/${path}` : undefined;

// Lookups that also check ownership: another account's id reads as unknown.

// Each takes the id, then the account's id.
const OWNED_SQL = {
  drama: "SELECT * FROM dramas WHERE id = ? AND account_id = ?",
  episode: `SELECT e.* FROM episodes e JOIN dramas d ON d.id = e.drama_id
            WHERE e.id = ? AND d.account_id = ?`,
  shot: `SELECT s.* FROM shots s JOIN episodes e ON e.id = s.episode_id
         JOIN dramas d ON d.id = e.drama_id WHERE s.id = ? AND d.account_id = ?`,
  character: `SELECT c.* FROM characters c JOIN dramas d ON d.id = c.drama_id
              WHERE c.id = ? AND d.account_id = ?`,
} as const;

function owned<Row>(ctx: Context, kind: keyof typeof OWNED_SQL, id: number, account: Account) {
  const row = ctx.db.prepare(OWNED_SQL[kind]).get(id, account.id) as Row | undefined;
  return row ?? refuse(MSG[`${kind}Missing`]);
}

export const ownDrama = (ctx: Context, account: Account, id: number) =>
  owned<DramaRow>(ctx, "drama", id, account);
export const ownEpisode = (ctx: Context, account: Account, id: number) =>
  owned<EpisodeRow>(ctx, "episode", id, account);
export const ownShot = (ctx: Context, account: Account, id: number) =>
  owned<ShotRow>(ctx, "shot", id, account);
export const ownCharacter = (ctx: Context, account: Account, id: number) =>
  owned<CharacterRow>(ctx, "character", id, account);

export function shotRecord(row: ShotRow, baseUrl: string): object {
  return {
    id: row.id,
    shot_id: row.id,
    episode_id: row.episode_id,
    shot_no: row.shot_no,
    scene: row.scene,
    dialogue: row.dialogue,
    visual_prompt: row.visual_prompt,
    camera: row.camera,
    duration_sec: row.duration_sec,
    status: row.status,
    image_status: row.image_state,
    image: mediaUrl(baseUrl, row.image_path),
  };
}

export function characterRecord(row: CharacterRow, baseUrl: string): object {
  return {
    id: row.id,
    name: row.name,
    role_type: row.role_type,
    age: row.age ?? undefined,
    appearance_prompt: row.appearance_prompt,
    voice: row.voice,
    image_status: row.image_state,
    image: mediaUrl(baseUrl, row.image_path),
  };
}

export function jobRecord(row: JobRow): object {
  return {
    id: row.id,
    title: row.title,
    state: row.state,
    episode_id: row.episode_id ?? undefined,
    cost: row.state === "done" && row.cost_fen ? toYuan(row.cost_fen) : undefined,
    error: row.error ?? undefined,
  };
}

/** The gallery's fields; the workspace's record adds the rest. */
export function dramaListItem(ctx: Context, row: DramaRow, baseUrl: string): object {
  const counts = ctx.db
    .prepare(
      `SELECT (SELECT COUNT(*) FROM episodes WHERE drama_id = ?) AS episodes,
              (SELECT COUNT(*) FROM jobs WHERE drama_id = ? AND state IN ('queued', 'running')) AS busy`,
    )
    .get(row.id, row.id) as { episodes: number; busy: number };
  return {
    id: row.id,
    title: row.title,
    logline: row.logline,
    genre: JSON.parse(row.genre_json) as string[],
    status: counts.busy > 0 ? "generating" : "review",
    episode_count: Math.max(row.episode_count, counts.episodes),
    duration_sec: row.duration_sec,
    cover_url: mediaUrl(baseUrl, row.cover_path),
    cover_pending: row.cover_pending === 1,
    created_at: new Date(row.created_at).toISOString(),
  };
}

export function dramaRecord(ctx: Context, row: DramaRow, baseUrl: string): object {
  const episodes = ctx.db
    .prepare("SELECT * FROM episodes WHERE drama_id = ? ORDER BY episode_no, id")
    .all(row.id) as EpisodeRow[];
  const shots = ctx.db
    .prepare(
      `SELECT s.* FROM shots s JOIN episodes e ON e.id = s.episode_id
       WHERE e.drama_id = ? ORDER BY s.shot_no, s.id`,
    )
    .all(row.id) as ShotRow[];
  // The client lists jobs as screenplay work; the world-setting job stays internal.
  const jobs = ctx.db
    .prepare("SELECT * FROM jobs WHERE drama_id = ? AND kind != 'world' ORDER BY id DESC")
    .all(row.id) as JobRow[];
  return {
    ...dramaListItem(ctx, row, baseUrl),
    tone: row.tone ?? undefined,
    style_prompt: row.style_prompt,
    episodes: episodes.map((episode) => ({
      id: episode.id,
      episode_no: episode.episode_no,
      title: episode.title,
      synopsis: episode.synopsis,
      status: episode.status,
      has_script: episode.script !== null && episode.script !== "",
      shots: shots.filter((s) => s.episode_id === episode.id).map((s) => shotRecord(s, baseUrl)),
    })),
    // Every shot belongs to an episode here.
    shots: [],
    jobs: jobs.map(jobRecord),
  };
}
