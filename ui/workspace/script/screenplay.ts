// The current episode's screenplay: fetch, generate, edit, save and split.
//
// Two ordering rules keep the page honest:
// - a screenplay reply is applied only if the episode it was asked for is
//   still the current one, so one episode's text never shows under another;
// - a fetch or a split that follows a save is sent only once the save has
//   been answered, so a fetch never brings back older text than the page
//   holds and a split always cuts the saved text.

import { connectionFailure } from "../../core/answers";
import { busyRequest } from "../model/busyRequest";
import { sameId, type Id } from "../model/records";
import { currentEpisode } from "../model/selectors";
import type { WorkspaceStore } from "../model/store";

interface ScriptSync {
  /** Settles when every save sent so far has been answered. */
  saved: Promise<void>;
  /** Numbers the fetches; only the newest one may apply its reply. */
  fetches: number;
  /** Counts edits in the editor; a fetch sent before an edit does not overwrite it. */
  edits: number;
}

const syncs = new WeakMap<WorkspaceStore, ScriptSync>();

function syncOf(store: WorkspaceStore): ScriptSync {
  let sync = syncs.get(store);
  if (!sync) {
    sync = { saved: Promise.resolve(), fetches: 0, edits: 0 };
    syncs.set(store, sync);
  }
  return sync;
}

function isCurrent(store: WorkspaceStore, episodeId: Id): boolean {
  return sameId(currentEpisode(store.getState())?.id, episodeId);
}

export async function loadScript(store: WorkspaceStore): Promise<void> {
  const episode = currentEpisode(store.getState());
  if (!episode) return;
  const sync = syncOf(store);
  const fetch = ++sync.fetches;
  const edits = sync.edits;
  await sync.saved;
  let reply;
  try {
    reply = await store.api.drama.getScript(episode.id);
  } catch {
    return; // silent, like a refusal
  }
  if (reply.ok !== true || fetch !== sync.fetches || edits !== sync.edits) return;
  if (isCurrent(store, episode.id)) store.setScriptText(reply.script ?? "");
}

export async function generateScript(store: WorkspaceStore): Promise<void> {
  const episode = currentEpisode(store.getState());
  if (!episode) return;
  const sync = syncOf(store);
  await busyRequest(
    store,
    "scriptGenerating",
    "剧本生成失败",
    () => store.api.drama.genScript(episode.id),
    (reply) => {
      // The service now holds another status for the episode (and a finished,
      // charged job): the tree shows it without a full reload.
      void store.refreshDrama();
      if (!isCurrent(store, episode.id)) return;
      sync.fetches++; // a fetch sent before this reply holds older text
      store.setScriptText(reply.script ?? "");
    },
  );
}

/** Every keystroke in the editor. */
export function editScript(store: WorkspaceStore, text: string): void {
  syncOf(store).edits++;
  store.setScriptText(text);
}

export function toggleScriptEditing(store: WorkspaceStore): void {
  store.toggleScriptEditing();
}

/** The editor lost focus: store the text, unless it was emptied completely. */
export function saveScriptOnBlur(store: WorkspaceStore): Promise<void> {
  const state = store.getState();
  const episode = currentEpisode(state);
  const text = state.scriptText;
  const sync = syncOf(store);
  if (!episode || text === "") return sync.saved;
  // Saves go out one after the other, so the service keeps the last text.
  sync.saved = sync.saved.then(async () => {
    try {
      await store.api.drama.saveScript(episode.id, text);
    } catch (error) {
      store.alert(connectionFailure(error));
    }
  });
  return sync.saved;
}

export async function splitIntoShots(store: WorkspaceStore): Promise<void> {
  const episode = currentEpisode(store.getState());
  if (!episode) return;
  await busyRequest(
    store,
    "splitting",
    "切分镜失败",
    async () => {
      await syncOf(store).saved;
      return store.api.drama.splitToShots(episode.id);
    },
    async () => {
      await store.loadDrama();
      store.setView("board");
      store.selectShot(0);
    },
  );
}
