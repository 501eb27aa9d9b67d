// The page's only way out: the shell's command bridge, the session token cache
// and every request to the drama service. Each operation hands back a typed
// answer: a field of the wrong type reads as absent here, once, so callers
// read answers without casting.

import { browserTransport, DEFAULT_WAITS, fetchEnvelope, readJson, type Waits } from "./network";
import type { CharacterRecord, DramaListItem, DramaRecord, Id } from "./records";

export type { Id };

const API_BASE_URL: string = __API_BASE_URL__;

/** Every service answer is one JSON object; results sit beside `ok`. */
export interface Envelope {
  ok?: boolean;
  error?: string;
  [field: string]: unknown;
}

/** What every typed answer holds: `ok` and `error`, each absent when of another type. */
export interface Answer {
  ok?: boolean;
  error?: string;
}

type ShellBridge = {
  invoke(cmd: string, args?: Record<string, unknown>, options?: unknown): Promise<unknown>;
  /** Runs `handler` before the program ends (closing, quitting, a signal); answers its removal. */
  onBeforeQuit?(handler: () => unknown): () => void;
  /** The font families this machine has fonts for, every name each answers to. */
  fontFamilies?: readonly string[];
};

declare global {
  interface Window {
    __SHELL_INTERNALS__?: ShellBridge;
  }
}

/** The font families the shell found on this machine; none outside the shell. */
export function shellFontFamilies(): readonly string[] {
  const families = window.__SHELL_INTERNALS__?.fontFamilies;
  return Array.isArray(families) ? families : [];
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

// The one question to the shell, shared by everyone who asks before it is answered: the page
// asks as its script starts, and the start-up decision asks again a moment later.
let tokenAsked: Promise<string> | undefined;

async function askShellForToken(): Promise<string> {
  let stored: unknown;
  try {
    stored = await invokeNative("load_token");
  } catch {
    stored = "";
  }
  // A sign-in or sign-out while the question was out is newer than what was on disk.
  tokenCache ??= typeof stored === "string" ? stored : "";
  return tokenCache;
}

export async function loadToken(): Promise<string> {
  if (tokenCache !== undefined) return tokenCache;
  tokenAsked ??= askShellForToken();
  return tokenAsked;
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

// ---- drafts: unsaved screenplay text kept by the shell ----

/** Whose draft of what; each part becomes a file name in the shell's drafts folder. */
export interface DraftKey {
  account: string;
  dramaId: Id;
  episodeId: Id;
}

export interface StoredDraft {
  text: string;
  /** When the shell last wrote it, in milliseconds since the Unix epoch. */
  savedAt: number;
}

/**
 * A name the shell takes as one plain file name: percent-encoded (so "/" and
 * control characters cannot appear), with a leading dot encoded as well.
 */
export function draftName(name: string): string {
  return encodeURIComponent(name).replace(/^\./, "%2E");
}

function draftArgs(key: DraftKey): Record<string, string> {
  return {
    account: draftName(key.account),
    dramaId: draftName(String(key.dramaId)),
    episodeId: draftName(String(key.episodeId)),
  };
}

/** The draft kept for `key`, or null when there is none or it cannot be read. */
export async function loadDraft(key: DraftKey): Promise<StoredDraft | null> {
  try {
    const draft = asObject(await invokeNative("load_draft", draftArgs(key)));
    if (!draft || typeof draft.text !== "string" || typeof draft.savedAt !== "number") return null;
    return { text: draft.text, savedAt: draft.savedAt };
  } catch {
    return null;
  }
}

/** True once the text is on disk. */
export async function saveDraft(key: DraftKey, text: string): Promise<boolean> {
  try {
    await invokeNative("save_draft", { ...draftArgs(key), text });
    return true;
  } catch {
    return false;
  }
}

export async function clearDraft(key: DraftKey): Promise<void> {
  try {
    await invokeNative("clear_draft", draftArgs(key));
  } catch {
    // A draft left behind equals the stored text; the next opening drops it.
  }
}

/** Outside the shell there is no quitting to wait for: the handler is never run. */
export function onBeforeQuit(handler: () => unknown): () => void {
  const register = window.__SHELL_INTERNALS__?.onBeforeQuit;
  return typeof register === "function" ? register(handler) : () => {};
}

/**
 * The three draft calls, for whatever names a draft: a `DraftKey` at the shell,
 * an episode's draft name inside one drama's workspace.
 */
export interface DraftCalls<Key> {
  /** The draft kept under `key`, or null when there is none or it cannot be read. */
  load(key: Key): Promise<StoredDraft | null>;
  /** True once the text is on disk. */
  save(key: Key, text: string): Promise<boolean>;
  clear(key: Key): Promise<void>;
}

/** What the shell keeps for an open drama: its drafts on disk, and the wait before quitting. */
export interface ShellKeeping {
  drafts: DraftCalls<DraftKey>;
  onBeforeQuit: typeof onBeforeQuit;
}

export const shellKeeping: ShellKeeping = {
  drafts: { load: loadDraft, save: saveDraft, clear: clearDraft },
  onBeforeQuit,
};

type Method = "GET" | "POST";

/** What a caller may add to one request: an early end (a poll's own wait). */
export interface RequestOptions {
  signal?: AbortSignal;
}

/**
 * The waits of the operations that do their work during the request itself
 * (the service writes, extracts or builds before it answers); every other
 * operation has DEFAULT_WAITS. A drama's record may be megabytes, so its body
 * gets longer.
 */
const OPERATION_WAITS: Partial<Record<Operation, Waits>> = {
  "drama.create": { answerMs: 60_000, bodyMs: 20_000 },
  "drama.genScript": { answerMs: 60_000, bodyMs: 20_000 },
  "drama.genCharacters": { answerMs: 60_000, bodyMs: 20_000 },
  "drama.suggestEpisode": { answerMs: 60_000, bodyMs: 20_000 },
  "drama.get": { answerMs: 15_000, bodyMs: 40_000 },
  // A save is given up by the screenplay's own wait long before this, but its answer is still
  // read: a late answer tells that an older text may have landed after a newer one, and the
  // newest is sent again. Aborted at 15 s, that answer would never come.
  "drama.saveScript": { answerMs: 120_000, bodyMs: 20_000 },
};

/** How long `op` may take before the page gives up on it. */
export function waitsOf(op: Operation): Waits {
  return OPERATION_WAITS[op] ?? DEFAULT_WAITS;
}

async function apiRequest<K extends Operation>(
  op: K,
  path: string,
  method: Method = "GET",
  body?: object,
  authenticated = true,
  options: RequestOptions = {},
): Promise<AnswerOf<K>> {
  const headers: Record<string, string> = { "content-type": "application/json" };
  if (authenticated) {
    const token = await loadToken();
    if (token) headers.authorization = `Bearer ${token}`;
  }
  const init: RequestInit = { method, headers };
  // JSON.stringify leaves out undefined members and keeps nulls.
  if (body !== undefined) init.body = JSON.stringify(body);
  const raw = await fetchEnvelope(
    browserTransport,
    API_BASE_URL + path,
    init,
    waitsOf(op),
    options.signal,
  );
  return answerReaders[op](raw as Envelope) as AnswerOf<K>;
}

export { readJson };

// ---- typed answers ----

/** `auth.balance`: the account shown in the top bars. */
export interface BalanceAnswer extends Answer {
  display_name?: string;
  /** Names the account the drafts belong to, where the service gives it. */
  email?: string;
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

/** `auth.getSettings`, as far as the settings dialog reads it (the dialog reads its members itself). */
export interface SettingsAnswer extends Answer {
  video_channels?: VideoChannel[];
  profile?: { email?: string; display_name?: string; balance_yuan?: number };
  settings?: GenerationSettings;
}

export interface LoginAnswer extends Answer {
  token?: string;
}

export interface DramaListAnswer extends Answer {
  /** Only the entries that are objects: anything else has no card. */
  dramas?: DramaListItem[];
}

export interface DramaAnswer extends Answer {
  drama?: DramaRecord;
}

export interface CreateAnswer extends Answer {
  drama_id?: Id;
}

/** `drama.imageStatus` and `drama.charImageStatus`. */
export interface ImageStatusAnswer extends Answer {
  status?: string;
  image?: string;
}

export interface AllImagesAnswer extends Answer {
  count?: number;
  shot_ids?: Id[];
}

export interface SynopsisAnswer extends Answer {
  synopsis?: string;
}

export interface ScriptAnswer extends Answer {
  script?: string;
}

export interface CharactersAnswer extends Answer {
  /** Only the entries that are objects. */
  characters?: CharacterRecord[];
}

function asObject(value: unknown): Envelope | undefined {
  return typeof value === "object" && value !== null && !Array.isArray(value)
    ? (value as Envelope)
    : undefined;
}

function text(value: unknown): string | undefined {
  return typeof value === "string" ? value : undefined;
}

function number(value: unknown): number | undefined {
  return typeof value === "number" ? value : undefined;
}

function isId(value: unknown): value is Id {
  return typeof value === "string" || typeof value === "number";
}

function objects<T>(value: unknown): T[] | undefined {
  return Array.isArray(value) ? (value.filter((entry) => asObject(entry)) as T[]) : undefined;
}

function answer(raw: Envelope): Answer {
  return { ok: typeof raw.ok === "boolean" ? raw.ok : undefined, error: text(raw.error) };
}

function readBalance(raw: Envelope): BalanceAnswer {
  return {
    ...answer(raw),
    display_name: text(raw.display_name),
    email: text(raw.email),
    balance_yuan: number(raw.balance_yuan),
  };
}

// The dialog reads the members of its answer itself.
function readSettings(raw: Envelope): SettingsAnswer {
  return {
    ...answer(raw),
    video_channels: raw.video_channels as SettingsAnswer["video_channels"],
    profile: asObject(raw.profile) as SettingsAnswer["profile"],
    settings: asObject(raw.settings) as SettingsAnswer["settings"],
  };
}

function readImageStatus(raw: Envelope): ImageStatusAnswer {
  return { ...answer(raw), status: text(raw.status), image: text(raw.image) };
}

function readScript(raw: Envelope): ScriptAnswer {
  return { ...answer(raw), script: text(raw.script) };
}

function readCharacters(raw: Envelope): CharactersAnswer {
  return { ...answer(raw), characters: objects<CharacterRecord>(raw.characters) };
}

/** How each of the 23 operations' answers is read; the scripted test double reads through it too. */
export const answerReaders = {
  "auth.register": answer,
  "auth.verify": answer,
  "auth.resend": answer,
  "auth.login": (raw: Envelope): LoginAnswer => ({ ...answer(raw), token: text(raw.token) }),
  "auth.balance": readBalance,
  "auth.getSettings": readSettings,
  "auth.saveSettings": answer,
  "drama.list": (raw: Envelope): DramaListAnswer => ({
    ...answer(raw),
    dramas: objects<DramaListItem>(raw.dramas),
  }),
  "drama.get": (raw: Envelope): DramaAnswer => ({
    ...answer(raw),
    drama: asObject(raw.drama) as DramaRecord | undefined,
  }),
  "drama.create": (raw: Envelope): CreateAnswer => ({
    ...answer(raw),
    drama_id: isId(raw.drama_id) ? raw.drama_id : undefined,
  }),
  "drama.genImage": answer,
  "drama.imageStatus": readImageStatus,
  "drama.genAllImages": (raw: Envelope): AllImagesAnswer => ({
    ...answer(raw),
    count: number(raw.count),
    shot_ids: Array.isArray(raw.shot_ids) ? raw.shot_ids.filter(isId) : undefined,
  }),
  "drama.addEpisode": answer,
  "drama.suggestEpisode": (raw: Envelope): SynopsisAnswer => ({
    ...answer(raw),
    synopsis: text(raw.synopsis),
  }),
  "drama.getScript": readScript,
  "drama.genScript": readScript,
  "drama.saveScript": answer,
  "drama.splitToShots": answer,
  "drama.characters": readCharacters,
  "drama.genCharacters": readCharacters,
  "drama.genCharImage": answer,
  "drama.charImageStatus": readImageStatus,
};

export type Operation = keyof typeof answerReaders;
export type AnswerOf<K extends Operation> = ReturnType<(typeof answerReaders)[K]>;

export const auth = {
  register: (email: string, password: string, displayName: string) =>
    apiRequest(
      "auth.register",
      "/api/platform/register",
      "POST",
      { email, password, display_name: displayName },
      false,
    ),
  verify: (email: string, code: string) =>
    apiRequest("auth.verify", "/api/platform/verify", "POST", { email, code }, false),
  resend: (email: string) =>
    apiRequest("auth.resend", "/api/platform/resend", "POST", { email }, false),
  login: (email: string, password: string) =>
    apiRequest("auth.login", "/api/platform/login", "POST", { email, password }, false),
  balance: () => apiRequest("auth.balance", "/api/platform/balance"),
  getSettings: () => apiRequest("auth.getSettings", "/api/platform/settings"),
  saveSettings: (body: object) =>
    apiRequest("auth.saveSettings", "/api/platform/settings", "POST", body),
};

export const drama = {
  list: () => apiRequest("drama.list", "/api/dramas"),
  get: (dramaId: Id, options?: RequestOptions) =>
    apiRequest("drama.get", `/api/dramas/${dramaId}`, "GET", undefined, true, options),
  create: (
    title: string,
    logline: string,
    genre?: string[],
    tone?: string,
    episodeCount?: number,
    durationSec?: number,
  ) =>
    apiRequest("drama.create", "/api/dramas/create", "POST", {
      title,
      logline,
      genre,
      tone,
      episode_count: episodeCount,
      duration_sec: durationSec,
    }),
  genImage: (shotId: Id) =>
    apiRequest("drama.genImage", `/api/dramas/shots/${shotId}/image`, "POST"),
  imageStatus: (shotId: Id, options?: RequestOptions) =>
    apiRequest(
      "drama.imageStatus",
      `/api/dramas/shots/${shotId}/image`,
      "GET",
      undefined,
      true,
      options,
    ),
  genAllImages: (dramaId: Id) =>
    apiRequest("drama.genAllImages", `/api/dramas/${dramaId}/gen-all-images`, "POST"),
  addEpisode: (dramaId: Id, synopsis: string) =>
    apiRequest("drama.addEpisode", `/api/dramas/${dramaId}/episodes`, "POST", { synopsis }),
  suggestEpisode: (dramaId: Id) =>
    apiRequest("drama.suggestEpisode", `/api/dramas/${dramaId}/suggest-episode`, "POST"),
  getScript: (episodeId: Id) =>
    apiRequest("drama.getScript", `/api/dramas/episodes/${episodeId}/script`),
  genScript: (episodeId: Id) =>
    apiRequest("drama.genScript", `/api/dramas/episodes/${episodeId}/script`, "POST", {}),
  saveScript: (episodeId: Id, script: string) =>
    apiRequest("drama.saveScript", `/api/dramas/episodes/${episodeId}/script`, "POST", { script }),
  splitToShots: (episodeId: Id) =>
    apiRequest("drama.splitToShots", `/api/dramas/episodes/${episodeId}/split`, "POST"),
  characters: (dramaId: Id) => apiRequest("drama.characters", `/api/dramas/${dramaId}/characters`),
  genCharacters: (dramaId: Id) =>
    apiRequest("drama.genCharacters", `/api/dramas/${dramaId}/characters`, "POST"),
  genCharImage: (characterId: Id) =>
    apiRequest("drama.genCharImage", `/api/dramas/characters/${characterId}/image`, "POST"),
  charImageStatus: (characterId: Id, options?: RequestOptions) =>
    apiRequest(
      "drama.charImageStatus",
      `/api/dramas/characters/${characterId}/image`,
      "GET",
      undefined,
      true,
      options,
    ),
};

/** The client as screens receive it, so that tests hand them a scripted one. */
export interface ApiClient {
  auth: typeof auth;
  drama: typeof drama;
}

export const apiClient: ApiClient = { auth, drama };
