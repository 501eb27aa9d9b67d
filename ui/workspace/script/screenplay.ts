// The current episode's screenplay: fetch, generate, edit, save and split.
//
// Two ordering rules keep the page honest:
// - a screenplay reply is applied only if the episode it was asked for is
//   still the current one, so one episode's text never shows under another;
// - a fetch or a split that follows a save is sent only once the save has
//   been answered, so a fetch never brings back older text than the page
//   holds and a split always cuts the saved text.
// The saves themselves, their drafts on disk and their retries belong to the
// store (model/scriptSaves.ts); text the service does not hold yet always
// wins over a fetched one.

import { busyRequest } from "../model/busyRequest";
import { isWritten, sameId, type Id } from "../model/records";
import { currentEpisode } from "../model/selectors";
import type { WorkspaceState } from "../model/state";
import type { WorkspaceStore } from "../model/store";

function isCurrent(store: WorkspaceStore, episodeId: Id): boolean {
  return sameId(currentEpisode(store.getState())?.id, episodeId);
}

export async function loadScript(store: WorkspaceStore): Promise<void> {
  const episode = currentEpisode(store.getState());
  if (!episode) return;
  const saves = store.scriptSaves;
  const fetch = ++saves.fetches;
  const edits = saves.edits;
  store.setScriptLoad("loading");
  await saves.saved;
  let text: string | undefined;
  try {
    const reply = await store.api.drama.getScript(episode.id);
    if (reply.ok === true) text = await saves.served(episode.id, reply.script ?? "");
  } catch {
    // told below, like a refusal
  }
  if (fetch !== saves.fetches || !isCurrent(store, episode.id)) return;
  if (text === undefined) {
    const unsaved = await saves.unserved(episode.id);
    if (fetch !== saves.fetches || !isCurrent(store, episode.id)) return;
    if (unsaved !== undefined && edits === saves.edits) store.showScript(unsaved, { edit: true });
    else store.setScriptLoad("failed");
    return;
  }
  // Text typed while the fetch was out is newer than anything it brings.
  if (edits !== saves.edits) {
    store.setScriptLoad("idle");
    return;
  }
  // Unsaved text is shown where it can be saved and discarded.
  store.showScript(text, { edit: saves.textOf(episode.id) !== undefined });
}

export async function generateScript(store: WorkspaceStore): Promise<void> {
  const episode = currentEpisode(store.getState());
  if (!episode) return;
  const saves = store.scriptSaves;
  await busyRequest(
    store,
    "scriptGenerating",
    "剧本生成失败",
    () => store.api.drama.genScript(episode.id),
    (reply) => {
      // The service now holds another status for the episode (and a finished,
      // charged job): the tree shows it without a full reload.
      void store.refreshDrama();
      saves.replaced(episode.id, reply.script ?? "");
      if (!isCurrent(store, episode.id)) return;
      saves.fetches++; // a fetch sent before this reply holds older text
      store.showScript(reply.script ?? "");
    },
  );
}

/** Every keystroke in the editor. */
export function editScript(store: WorkspaceStore, text: string): void {
  const episode = currentEpisode(store.getState());
  if (episode) store.scriptSaves.typed(episode.id, text);
  else store.scriptSaves.edits++;
  store.setScriptText(text);
}

export function toggleScriptEditing(store: WorkspaceStore): void {
  store.toggleScriptEditing();
}

/**
 * The editor lost focus: store the text, unless it was emptied completely.
 * `editorText` is what the editor holds at that moment; keys typed right
 * before a click may not have reached the store yet.
 */
export function saveScriptOnBlur(store: WorkspaceStore, editorText?: string): Promise<void> {
  if (editorText !== undefined && editorText !== store.getState().scriptText) {
    editScript(store, editorText);
  }
  const state = store.getState();
  const episode = currentEpisode(state);
  const text = state.scriptText;
  const saves = store.scriptSaves;
  if (!episode || text === "") return saves.saved;
  // Saves go out one after the other, so the service keeps the last text.
  void saves.send(episode.id, text);
  return saves.resendFailed(episode.id);
}

/** "丢弃草稿": the service's text replaces the unsaved one. */
export function discardDraft(store: WorkspaceStore): void {
  const episode = currentEpisode(store.getState());
  if (!episode) return;
  const text = store.scriptSaves.discard(episode.id);
  store.scriptSaves.fetches++; // a fetch out now would bring what was just discarded
  store.setScriptText(text);
  void loadScript(store);
}

/** The face to show when there is no text: still loading, not loaded, or none written. */
export function missingScriptFace(state: WorkspaceState): "loading" | "failed" | "none" {
  if (state.scriptLoad === "failed") return "failed";
  const episode = currentEpisode(state);
  if (state.scriptLoad === "loading" && episode && isWritten(episode)) return "loading";
  return "none";
}

export async function splitIntoShots(store: WorkspaceStore): Promise<void> {
  const episode = currentEpisode(store.getState());
  if (!episode) return;
  await busyRequest(
    store,
    "splitting",
    "切分镜失败",
    async () => {
      await store.scriptSaves.saved;
      return store.api.drama.splitToShots(episode.id);
    },
    async () => {
      await store.loadDrama();
      store.setView("board");
      store.selectShot(0);
    },
  );
}
