import type { Context } from "../context.js";
import { toYuan } from "../money.js";
import { dramaProgress } from "../store/dramas.js";
import { episodesOf } from "../store/episodes.js";
import { scriptJobsOf } from "../store/jobs.js";
import type { CharacterRow, DramaRow, JobRow, ShotRow } from "../store/rows.js";
import { shotsOfDrama } from "../store/shots.js";

// The records the client reads, built from the stored rows.

export const mediaUrl = (baseUrl: string, path: string | null): string | undefined =>
  path ? `${baseUrl}/media/${path}` : undefined;

/** A shot image's or a portrait's state, with its address once drawn. */
export const imageAnswer = (state: string, path: string | null, baseUrl: string) => ({
  status: state,
  image: state === "done" ? mediaUrl(baseUrl, path) : undefined,
});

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
  const counts = dramaProgress(ctx.db, row.id);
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

/** The drama's shot records, by episode id (shotsOfDrama answers them grouped, in order). */
function shotsByEpisode(ctx: Context, dramaId: number, baseUrl: string): Map<number, object[]> {
  const byEpisode = new Map<number, object[]>();
  for (const shot of shotsOfDrama(ctx.db, dramaId)) {
    let list = byEpisode.get(shot.episode_id);
    if (!list) byEpisode.set(shot.episode_id, (list = []));
    list.push(shotRecord(shot, baseUrl));
  }
  return byEpisode;
}

export function dramaRecord(ctx: Context, row: DramaRow, baseUrl: string): object {
  const episodes = episodesOf(ctx.db, row.id);
  const shots = shotsByEpisode(ctx, row.id, baseUrl);
  // The client lists jobs as screenplay work; the world-setting job stays internal.
  const jobs = scriptJobsOf(ctx.db, row.id);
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
      shots: shots.get(episode.id) ?? [],
    })),
    // Every shot belongs to an episode here.
    shots: [],
    jobs: jobs.map(jobRecord),
  };
}
