import type { Person } from "../content/cast.js";
import type { ShotDraft } from "../content/shots.js";
import type { DramaSeed } from "../content/world.js";

// Rows as stored.

export interface AccountRow {
  id: number;
  email: string;
  display_name: string;
  verified: number;
  balance_fen: number;
  settings_json: string | null;
}

/** An account with what proves who owns it: the password and the pending code, both hashed. */
export interface CredentialsRow extends AccountRow {
  password_salt: string;
  password_hash: string;
  code_hash: string | null;
  code_expires_at: number | null;
  code_attempts: number;
}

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

/** What the content templates read of a drama. */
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
