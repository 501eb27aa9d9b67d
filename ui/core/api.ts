// The page's only way out: the shell's command bridge, the session token cache
// and every request to the drama service.

const API_BASE_URL: string = __API_BASE_URL__;

/** Every service answer is one JSON object; results sit beside `ok`. */
export interface Envelope {
  ok?: boolean;
  error?: string;
  [field: string]: unknown;
}

type ShellBridge = {
  invoke(cmd: string, args?: Record<string, unknown>, options?: unknown): Promise<unknown>;
};

declare global {
  interface Window {
    __SHELL_INTERNALS__?: ShellBridge;
  }
}

async function invokeNative(
  cmd: string,
  args: Record<string, unknown> = {},
  options?: unknown,
): Promise<unknown> {
  const bridge = window.__SHELL_INTERNALS__;
  if (!bridge || typeof bridge.invoke !== "function") {
    throw new Error("not running inside the desktop shell");
  }
  return bridge.invoke(cmd, args, options);
}

// unset (undefined), no session (""), or the token `login` returned.
let tokenCache: string | undefined;

export async function loadToken(): Promise<string> {
  if (tokenCache !== undefined) return tokenCache;
  try {
    const stored = await invokeNative("load_token");
    tokenCache = typeof stored === "string" ? stored : "";
  } catch {
    tokenCache = "";
  }
  return tokenCache;
}

export async function saveToken(token: string): Promise<void> {
  tokenCache = token;
  try {
    await invokeNative("save_token", { token });
  } catch {
    // The session still works for this run; it is only not remembered.
  }
}

export async function clearToken(): Promise<void> {
  tokenCache = "";
  try {
    await invokeNative("clear_token");
  } catch {
    // Signed out in memory all the same.
  }
}

export async function cacheImage(shotId: string, dataUrl: string): Promise<string | null> {
  try {
    const path = await invokeNative("cache_image", { shotId, dataUrl });
    return typeof path === "string" ? path : null;
  } catch {
    return null;
  }
}

type Method = "GET" | "POST";

async function apiRequest<T extends Envelope = Envelope>(
  path: string,
  method: Method = "GET",
  body?: object,
  authenticated = true,
): Promise<T> {
  const headers: Record<string, string> = { "content-type": "application/json" };
  if (authenticated) {
    const token = await loadToken();
    if (token) headers.authorization = `Bearer ${token}`;
  }
  const init: RequestInit = { method, headers };
  // JSON.stringify leaves out undefined members and keeps nulls.
  if (body !== undefined) init.body = JSON.stringify(body);
  const response = await fetch(API_BASE_URL + path, init);
  return (await response.json()) as T;
}

/** Ids are opaque: inserted into paths exactly as the service gave them. */
export type Id = string | number;

/** `auth.balance`: the account shown in the top bar. */
export interface BalanceAnswer extends Envelope {
  display_name?: string;
  balance_yuan?: number;
}

export interface VideoChannel {
  id: string;
  label: string;
  is_default?: boolean;
}

/** The stored generation preferences; every member may be missing. */
export interface GenerationSettings {
  video?: { channel_id?: string | null; ratio?: string; resolution?: string; duration?: number };
  image?: { style?: string; quality?: string };
}

/** `auth.getSettings`, as far as the settings dialog reads it. */
export interface SettingsAnswer extends Envelope {
  video_channels?: VideoChannel[];
  profile?: { email?: string; display_name?: string; balance_yuan?: number };
  settings?: GenerationSettings;
}

export const auth = {
  register: (email: string, password: string, displayName: string) =>
    apiRequest(
      "/api/platform/register",
      "POST",
      { email, password, display_name: displayName },
      false,
    ),
  verify: (email: string, code: string) =>
    apiRequest("/api/platform/verify", "POST", { email, code }, false),
  resend: (email: string) => apiRequest("/api/platform/resend", "POST", { email }, false),
  login: (email: string, password: string) =>
    apiRequest<Envelope & { token?: string }>(
      "/api/platform/login",
      "POST",
      { email, password },
      false,
    ),
  balance: () => apiRequest<BalanceAnswer>("/api/platform/balance"),
  getSettings: () => apiRequest<SettingsAnswer>("/api/platform/settings"),
  saveSettings: (body: object) => apiRequest("/api/platform/settings", "POST", body),
};

export const drama = {
  list: () => apiRequest("/api/dramas"),
  get: (dramaId: Id) => apiRequest(`/api/dramas/${dramaId}`),
  create: (
    title: string,
    logline: string,
    genre?: string[],
    tone?: string,
    episodeCount?: number,
    durationSec?: number,
  ) =>
    apiRequest<Envelope & { drama_id?: Id }>("/api/dramas/create", "POST", {
      title,
      logline,
      genre,
      tone,
      episode_count: episodeCount,
      duration_sec: durationSec,
    }),
  genImage: (shotId: Id) => apiRequest(`/api/dramas/shots/${shotId}/image`, "POST"),
  imageStatus: (shotId: Id) => apiRequest(`/api/dramas/shots/${shotId}/image`),
  genAllImages: (dramaId: Id) => apiRequest(`/api/dramas/${dramaId}/gen-all-images`, "POST"),
  addEpisode: (dramaId: Id, synopsis: string) =>
    apiRequest(`/api/dramas/${dramaId}/episodes`, "POST", { synopsis }),
  suggestEpisode: (dramaId: Id) => apiRequest(`/api/dramas/${dramaId}/suggest-episode`, "POST"),
  getScript: (episodeId: Id) => apiRequest(`/api/dramas/episodes/${episodeId}/script`),
  genScript: (episodeId: Id) => apiRequest(`/api/dramas/episodes/${episodeId}/script`, "POST", {}),
  saveScript: (episodeId: Id, script: string) =>
    apiRequest(`/api/dramas/episodes/${episodeId}/script`, "POST", { script }),
  splitToShots: (episodeId: Id) => apiRequest(`/api/dramas/episodes/${episodeId}/split`, "POST"),
  characters: (dramaId: Id) => apiRequest(`/api/dramas/${dramaId}/characters`),
  genCharacters: (dramaId: Id) => apiRequest(`/api/dramas/${dramaId}/characters`, "POST"),
  genCharImage: (characterId: Id) =>
    apiRequest(`/api/dramas/characters/${characterId}/image`, "POST"),
  charImageStatus: (characterId: Id) => apiRequest(`/api/dramas/characters/${characterId}/image`),
};
