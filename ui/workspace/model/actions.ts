// The user's commands that several entry points offer: the top bar, the view
// tabs, the command palette and the summary's character chips all call these,
// so each command is put together once.

import type { Id } from "./records";
import type { View } from "./state";
import type { WorkspaceStore } from "./store";

/**
 * A click on a tab (or the palette's 人物库): "script" fetches the screenplay
 * every time, "people" applies the character fetch rule even when already open.
 */
export function clickTab(store: WorkspaceStore, view: View): void {
  if (view === "people" && store.getState().currentView === "people") {
    store.fetchCharactersIfEmpty();
  }
  store.setView(view);
  if (view === "script") void store.features.loadScript(store);
}

/** "✨ 一键出图", "✨ 一键生成本集分镜图" and the palette's first item: on the board, for every shot. */
export function generateAllImages(store: WorkspaceStore): void {
  store.setView("board");
  void store.features.startAllImages(store);
}

/** A shot found by the palette: shown selected on the board. */
export function openShot(store: WorkspaceStore, position: number): void {
  store.setView("board");
  store.selectShot(position);
}

/** A character chip: that character, inspected in the "people" view. */
export function openCharacter(store: WorkspaceStore, characterId: Id): void {
  store.selectCharacter(characterId);
  store.setView("people");
}

/** The palette's "世界观 Bible": the script view, without fetching the screenplay. */
export function openBible(store: WorkspaceStore): void {
  store.setView("script");
}

export function openPalette(store: WorkspaceStore): void {
  store.setPalette(true);
}

export function closePalette(store: WorkspaceStore): void {
  store.setPalette(false);
}
