// The script view's actions on the current episode's screenplay: fetch,
// generate, edit, save, discard, restore and split. Each one is the intent of
// a person or a reply; what it means for the text, its drafts and its saves is
// the episode's screenplay object (keeping/episodeScreenplay.ts).

import { busyRequest } from "../model/busyRequest";
import { isWritten } from "../model/records";
import { currentEpisode } from "../model/selectors";
import type { WorkspaceState } from "../model/state";
import type { WorkspaceStore } from "../model/store";
import { screenplaysOf } from "./keeping/screenplays";

export async function loadScript(store: WorkspaceStore): Promise<void> {
  await screenplaysOf(store).current()?.open();
}

export async function generateScript(store: WorkspaceStore): Promise<void> {
  const screenplay = screenplaysOf(store).current();
  if (!screenplay) return;
  await busyRequest(
    store,
    "scriptGenerating",
    "剧本生成失败",
    // A save still out must not land over the new text.
    () => screenplay.afterSave(() => store.api.drama.genScript(screenplay.episodeId)),
    (reply) => {
      // The service now holds another status for the episode (and a finished,
      // charged job): the tree shows it without a full reload.
      void store.refreshDrama();
      screenplay.generated(reply.script ?? "");
    },
  );
}

/** Every keystroke in the editor. */
export function editScript(store: WorkspaceStore, text: string): void {
  const screenplay = screenplaysOf(store).current();
  if (screenplay) screenplay.type(text);
  else store.setScriptText(text);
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
  return screenplaysOf(store).blur(editorText);
}

/** "丢弃草稿": the service's text replaces the unsaved one. */
export function discardDraft(store: WorkspaceStore): void {
  void screenplaysOf(store).current()?.discard();
}

/** "恢复之前的版本": the text a service answer replaced comes back, and is saved. */
export function restorePreviousScript(store: WorkspaceStore): void {
  screenplaysOf(store).current()?.restorePrevious();
}

/** The face to show when there is no text: still loading, not loaded, or none written. */
export function missingScriptFace(state: WorkspaceState): "loading" | "failed" | "none" {
  if (state.scriptLoad === "failed") return "failed";
  const episode = currentEpisode(state);
  if (state.scriptLoad === "loading" && episode && isWritten(episode)) return "loading";
  return "none";
}

export async function splitIntoShots(store: WorkspaceStore): Promise<void> {
  const screenplay = screenplaysOf(store).current();
  if (!screenplay) return;
  await busyRequest(
    store,
    "splitting",
    "切分镜失败",
    async () => {
      await screenplay.saved(); // the split cuts the saved text
      return store.api.drama.splitToShots(screenplay.episodeId);
    },
    async () => {
      await store.loadDrama();
      store.setView("board");
      store.selectShot(0);
    },
  );
}
