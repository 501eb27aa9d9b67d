// The records the service sends, as the page reads them. Ids are opaque:
// inserted into paths exactly as the service gave them.

/** A record's identity, a number or a text. */
export type Id = string | number;

export interface ShotRecord {
  shot_id?: Id;
  id?: Id;
  shot_no?: number;
  status?: string;
  image?: string;
  dialogue?: string;
  scene?: string;
  duration_sec?: number;
  camera?: string;
  visual_prompt?: string;
}

export interface EpisodeRecord {
  id: Id;
  episode_no?: number;
  title?: string;
  status?: string;
  has_script?: boolean;
  shots?: ShotRecord[];
}

export interface JobRecord {
  id: Id;
  title?: string;
  state?: string;
  cost?: number | string;
}

export interface DramaRecord {
  id?: Id;
  title?: string;
  logline?: string;
  genre?: string[];
  style_prompt?: string;
  status?: string;
  episode_count?: number;
  cover_url?: string;
  cover_pending?: boolean;
  episodes?: EpisodeRecord[];
  shots?: ShotRecord[];
  jobs?: JobRecord[];
}

export interface CharacterRecord {
  id: Id;
  name?: string;
  role_type?: string;
  age?: number | string;
  appearance_prompt?: string;
  voice?: string;
  image?: string;
}

/** One element of the `dramas` array of `drama.list`, as the gallery reads it. */
export interface DramaListItem {
  id: Id;
  title: string;
  genre?: string[];
  status?: string;
  episode_count?: number;
  cover_url?: string;
  cover_pending?: boolean;
}
